#pragma once
// Two instances of T of which one is current. GetNext flips to the other one and answers it, so
// two GetNext calls in a row answer different instances. The first GetCurrent answers b.
namespace VIror {

template <class T>
class DoubleBuffered {
public:
    T& GetCurrent() { return usingA ? a : b; }
    T& GetNext() {
        usingA = !usingA;
        return GetCurrent();
    }

private:
    T a{};
    T b{};
    bool usingA = false;
};

}  // namespace VIror
