/*
 * Holds the running tweens in one list and moves them on once for each call of Step, which is
 * hooked into the engine's tween phase during static initialization. LocalMove and PunchScale only
 * fill in a record; Step later uses up its delay, reads the start value from the transform and has
 * Apply write the value for the current progress. A finished record, or one whose target is gone,
 * gets id 0 and is swept out at the end of the step. The list order is the order of creation, so
 * of two tweens writing the same value the later one wins.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

enum class Kind : uint8_t { Move, Punch };

// One tween of either kind. `from` and `start` hold nothing useful until `started` is set, and an
// id of 0 marks a record to be swept out.
struct Record {
    TweenId id = 0;
    Kind kind = Kind::Move;
    int axis = 0;
    bool started = false;
    Ref<Transform> target;
    const Transform* key = nullptr;  // for KillTarget on a target that may be gone already
    float delay = 0, duration = 0, elapsed = 0;
    float to = 0, from = 0;          // Move
    Vector3 punch, start;            // Punch
    int vibrato = 1;
    float elasticity = 1;
};

struct Store {
    std::vector<Record> live;
    TweenId next = 1;
    Store() { live.reserve(64); }
};
// Built at first use, so it is ready even when called during static initialization.
Store& S() {
    static Store s;
    return s;
}

Record* Find(TweenId id) {
    if (id == 0) return nullptr;
    for (auto& r : S().live)
        if (r.id == id) return &r;
    return nullptr;
}

TweenId Add(Record r) {
    r.id = S().next++;
    S().live.push_back(r);
    return r.id;
}

float AxisOf(Vector3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
void SetAxis(Vector3& v, int a, float x) { (a == 0 ? v.x : a == 1 ? v.y : v.z) = x; }

// Writes the value at progress p; answers false once the tween is done.
void Apply(Record& r, Transform* t, float p) {
    if (r.kind == Kind::Move) {
        // Reads the position afresh and changes one axis, so moves on different axes of one
        // transform can run together.
        Vector3 pos = t->GetLocalPosition();
        // The last write uses `to` itself, since the interpolation could miss it by a rounding
        // error.
        SetAxis(pos, r.axis, p >= 1 ? r.to : r.from + (r.to - r.from) * p);
        t->SetLocalPosition(pos);
        return;
    }
    if (p >= 1) {
        t->SetLocalScale(r.start);
        return;
    }
    float s = std::sin(2 * std::numbers::pi_v<float> * static_cast<float>(r.vibrato) * p);
    // With vibrato 1, elasticity 0.5 and p = 0.75 the sine is -1, so s is -0.5 and the offset is
    // punch * 0.25 * -0.5, an eighth of the punch the other way.
    if (s < 0) s *= r.elasticity;
    t->SetLocalScale(r.start + r.punch * ((1 - p) * s));
}

// Runs from the frame loop once the tween module is linked in.
const bool kHooked = [] {
    Engine::SetTweenPhase([] { Tween::Step(Time::GetDeltaTime()); });
    Engine::AddShutdownHandler([] { Tween::Clear(); });
    return true;
}();

}  // namespace

TweenId Tween::LocalMove(Transform* target, Axis axis, float to, float duration) {
    // The negated test also refuses a NaN duration. Zero is accepted and finishes in the first
    // step after the delay.
    if (!target || !(duration >= 0)) return 0;
    Record r;
    r.kind = Kind::Move;
    r.axis = static_cast<int>(axis);
    r.target = target;
    r.key = target;
    r.duration = duration;
    r.to = to;
    return Add(r);
}

TweenId Tween::PunchScale(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity) {
    if (!target || !(duration >= 0)) return 0;
    Record r;
    r.kind = Kind::Punch;
    r.target = target;
    r.key = target;
    r.duration = duration;
    r.punch = punch;
    // With 0 swings the sine would stay 0 and the scale would never move.
    r.vibrato = std::max(vibrato, 1);
    // NaN would pass through clamp unchanged, so it is replaced first.
    r.elasticity = std::isnan(elasticity) ? 1.f : std::clamp(elasticity, 0.f, 1.f);
    return Add(r);
}

// Replaces what is left of the wait instead of adding to it, and also answers false once the tween
// has started, because its start value is already taken.
bool Tween::SetDelay(TweenId id, float seconds) {
    Record* r = Find(id);
    if (!r || r->started) return false;
    r->delay = std::max(seconds, 0.f);
    return true;
}

bool Tween::Kill(TweenId id) {
    auto& live = S().live;
    for (size_t i = 0; i < live.size(); ++i)
        if (live[i].id == id) {
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

int Tween::KillTarget(const Transform* target) {
    if (!target) return 0;
    return static_cast<int>(std::erase_if(S().live, [&](const Record& r) { return r.key == target && r.target == target; }));
}

bool Tween::IsActive(TweenId id) { return Find(id) != nullptr; }
int Tween::ActiveCount() { return static_cast<int>(S().live.size()); }

// Null counts 0, since the functions that make tweens never store a null key.
int Tween::CountOf(const Transform* target) {
    int n = 0;
    for (auto& r : S().live)
        if (r.key == target && r.target == target) ++n;
    return n;
}

void Tween::Step(float dt) {
    auto& live = S().live;
    // Tweens made by a write below (none today) would wait for the next frame: walk by index up to
    // the count at the start, keeping order, and drop finished ones in one pass afterwards.
    size_t n = live.size();
    for (size_t i = 0; i < n; ++i) {
        Record& r = live[i];
        Transform* t = r.target.Get();
        if (!t) {
            r.id = 0;  // target destroyed: dropped without a write
            continue;
        }
        // A negative dt counts as no time, so a tween cannot run backwards.
        float step = std::max(dt, 0.f);
        if (r.delay > 0) {
            // Only the time left after the wait drives the tween: with a delay of 0.3 and a step
            // of 0.5, it runs 0.2 seconds in this same step.
            float wait = std::min(r.delay, step);
            r.delay -= wait;
            step -= wait;
            if (r.delay > 0) continue;
        }
        if (!r.started) {
            // Taken after the delay and once only, so changes made to the transform during the
            // wait count as the start.
            r.started = true;
            if (r.kind == Kind::Move) r.from = AxisOf(t->GetLocalPosition(), r.axis);
            else r.start = t->GetLocalScale();
        }
        r.elapsed += step;
        float p = r.duration > 0 ? std::min(r.elapsed / r.duration, 1.f) : 1.f;
        Apply(r, t, p);
        if (p >= 1) r.id = 0;
    }
    std::erase_if(live, [](const Record& r) { return r.id == 0; });
}

void Tween::Clear() { S().live.clear(); }

}  // namespace engine
