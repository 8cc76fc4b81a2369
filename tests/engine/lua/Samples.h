/*
 * Plain C++ types whose members pose different conversion problems to a script bridge: overloads
 * told apart by argument type or count, a result handed back through a reference, narrow integers,
 * an enum, a callback, and containers passed by value or held by shared pointer. The bodies are
 * tiny and predictable, so a wrong result points at the conversion and not at the sample. Counter
 * holds most of the cases and SpecialCounter inherits them, Fragile keeps count of object
 * lifetimes, and Probe is the engine component among them.
 */
#pragma once
// Classes registered only for the bridge's tests (Samples.cpp).
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <stdexcept>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/lua/Convert.h"
#include "engine/math/Vector.h"

namespace samples {

// The jump from 1 to 7 means a value cannot be worked out from its position in the list.
enum class Mode { Off = 0, On = 1, Auto = 7 };

// A plain object shared with Lua.
class Counter {
public:
    Counter() = default;
    explicit Counter(int start) : value(start) {}
    virtual ~Counter() = default;
    int value = 0;
    static int liveCount;
    // The prefix tells which overload was picked: int 3 gives "int 3", while double 3 gives
    // "double 3.000000". A null Counter is accepted and gives "counter -1".
    std::string Describe(int v) const { return "int " + std::to_string(v); }
    std::string Describe(double v) const { return "double " + std::to_string(v); }
    std::string Describe(const std::string& v) const { return "string " + v; }
    std::string Describe(const Counter* other) const { return "counter " + std::to_string(other ? other->value : -1); }
    int Add(int a) { return value += a; }
    int Add(int a, int b) { return value += a + b; }
    // Leaves result untouched when it returns false. With value 7 and by 2 it returns true and
    // sets result to 3.
    bool TryDivide(int by, int& result) const {
        if (by == 0) return false;
        result = value / by;
        return true;
    }
    void Twice(engine::lua::InOut<int>& v) const { v.value *= 2; }
    std::uint8_t ToByte(std::uint8_t b) const { return b; }
    std::int16_t ToShort(std::int16_t s) const { return s; }
    Mode GetMode() const { return m_mode; }
    void SetMode(Mode m) { m_mode = m; }
    std::function<int(int)> callback;
    // Calling an empty std::function throws, so an unset callback answers -1 instead.
    int RunCallback(int x) const { return callback ? callback(x) : -1; }
    std::any stored;
    std::string Join(const std::vector<std::string>& parts) const {
        std::string s;
        for (auto& p : parts) s += p + ";";
        return s;
    }
    // Range(3) gives 0, 10, 20; zero or a negative n gives an empty vector.
    std::vector<int> Range(int n) const {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(i * 10);
        return v;
    }
    std::shared_ptr<std::vector<int>> shared = std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3});
    std::vector<std::uint8_t> Bytes(const std::vector<std::uint8_t>& in) const {
        auto out = in;
        // The sum is cut back to a byte, so 255 wraps to 0.
        for (auto& b : out) b = static_cast<std::uint8_t>(b + 1);
        return out;
    }
    // Count and value, not a list of two elements: three bytes, each 7.
    std::shared_ptr<std::vector<std::uint8_t>> buffer = std::make_shared<std::vector<std::uint8_t>>(3, 7);
    engine::Vector3 Scaled(const engine::Vector3& v) const { return v * static_cast<float>(value); }
    void Throw(const std::string& message) const { throw std::runtime_error(message); }
    // The casts drop the fraction toward zero, so a coordinate of -1.9 prints as -1.
    std::string Place(const std::string& name, int times, const engine::Vector3& at) const {
        return name + " x" + std::to_string(times) + " at " + std::to_string(static_cast<int>(at.x)) + "," +
               std::to_string(static_cast<int>(at.y)) + "," + std::to_string(static_cast<int>(at.z));
    }

    // Nested type: VIror-style path "samples.Counter.Limits".
    struct Limits {
        int low = 0, high = 10;
    };

private:
    Mode m_mode = Mode::Off;
};

// A class with methods only (no properties): its instances read their methods without a call.
class Tally {
public:
    int Add(int v) { return total += v; }
    int Total() const { return total; }

private:
    int total = 0;
};

// A value type with a destructor whose copy can fail: counts the copies alive.
struct Fragile {
    static inline int alive = 0;
    static inline bool failCopies = false;
    std::string tag = "fragile";
    Fragile() { ++alive; }
    Fragile(const Fragile& o) : tag(o.tag) {
        // Thrown before the count goes up: a constructor that throws gets no destructor call, so
        // counting first would leave alive one too high.
        if (failCopies) throw std::runtime_error("copy refused");
        ++alive;
    }
    // Assignment neither creates nor ends an object, so alive stays as it is.
    Fragile& operator=(const Fragile&) = default;
    ~Fragile() { --alive; }
};

class SpecialCounter : public Counter {
public:
    int Special() const { return value * 100; }
};

// An engine component.
class Probe : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "Probe"; }
    int hits = 0;
    float speed = 1.5f;
    std::string label = "probe";
    engine::Vector3 offset;
    Mode mode = Mode::Off;
    int _secret = 0;  // a private serialized field: documents set it, scripts never see it
    void Hit() { ++hits; }
};

}  // namespace samples
