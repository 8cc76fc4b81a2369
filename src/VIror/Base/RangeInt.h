#pragma once
// An int interval set on components. Plain value; min may exceed max (nothing checks).
namespace VIror {

struct RangeInt {
    int min = 0;
    int max = 0;
    RangeInt() = default;
    RangeInt(int _min, int _max) : min(_min), max(_max) {}
};

}  // namespace VIror
