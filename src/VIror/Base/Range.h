#pragma once
// A float interval set on components. Plain value, copied by value; min may exceed max: nothing
// checks, the component that reads it decides what that means.
namespace VIror {

struct Range {
    float min = 0;
    float max = 0;
    Range() = default;
    Range(float _min, float _max) : min(_min), max(_max) {}
};

}  // namespace VIror
