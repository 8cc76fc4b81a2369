/*
 * Describes the sample types to the Lua bridge, which gives the tests known classes to convert,
 * call and break. Each registration block builds a class description by chaining calls that tie a
 * Lua name to a C++ member. The first block covers Counter and the small types around it, the
 * second covers Probe, a component that lives on a game object. The names given here are the ones
 * scripts and error messages use, so renaming one breaks the tests that mention it.
 */
#include "Samples.h"

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

namespace samples {

int Counter::liveCount = 0;

ENGINE_REGISTER(Counter) {
    using C = Counter;
    // Overloaded methods need the static_cast, since the bare address of Describe or Add would be
    // ambiguous. Registering several under one name leaves the choice to the arguments of the Lua
    // call. Defaults fill the trailing parameters: Clamp(15) uses 0 and 10 and gives 10.
    engine::lua::Class<C>("samples.Counter")
        .Constructor<>()
        .Constructor<int>()
        .Field("value", &C::value)
        .Field("callback", &C::callback)
        .Field("stored", &C::stored)
        .Field("shared", &C::shared)
        .Field("buffer", &C::buffer)
        .Property("mode", &C::GetMode, &C::SetMode)
        .Method("Describe", static_cast<std::string (C::*)(int) const>(&C::Describe))
        .Method("Describe", static_cast<std::string (C::*)(double) const>(&C::Describe))
        .Method("Describe", static_cast<std::string (C::*)(const std::string&) const>(&C::Describe))
        .Method("Describe", static_cast<std::string (C::*)(const Counter*) const>(&C::Describe))
        .Method("Add", static_cast<int (C::*)(int)>(&C::Add))
        .Method("Add", static_cast<int (C::*)(int, int)>(&C::Add))
        .Method("TryDivide", &C::TryDivide)
        .Method("Twice", &C::Twice)
        .Method("ToByte", &C::ToByte)
        .Method("ToShort", &C::ToShort)
        .Method("RunCallback", &C::RunCallback)
        .Method("Join", &C::Join)
        .Method("Range", &C::Range)
        .Method("Bytes", &C::Bytes)
        .Method("Scaled", &C::Scaled)
        .Method("Throw", &C::Throw)
        .Method("Place", &C::Place, engine::lua::Defaults(2, engine::Vector3(1, 2, 3)))
        .Static("Clamp", [](int v, int low, int high) { return v < low ? low : v > high ? high : v; },
                engine::lua::Defaults(0, 10))
        .StaticProperty("liveCount", [] { return Counter::liveCount; }, [](int v) { Counter::liveCount = v; })
        .Constant("Max", 99);
    engine::lua::ValueClass<C::Limits>("samples.Counter.Limits")
        .Constructor<>()
        .Field("low", &C::Limits::low)
        .Field("high", &C::Limits::high);
    engine::lua::Enum<Mode>("samples.Mode").Value("Off", Mode::Off).Value("On", Mode::On).Value("Auto", Mode::Auto);
    engine::lua::Class<SpecialCounter>("samples.SpecialCounter")
        .Base<Counter>()
        .Constructor<>()
        .Method("Special", &SpecialCounter::Special);
    engine::lua::ValueClass<Fragile>("samples.Fragile").Constructor<>().Field("tag", &Fragile::tag);
    engine::lua::Class<Tally>("samples.Tally").Constructor<>().Method("Add", &Tally::Add).Method("Total", &Tally::Total);
}

// A probe cannot stand alone, so its constructor takes a game object and adds the component to it.
// _secret is registered like any other field and then listed as document-only, which keeps it
// settable by name from C++ but hides it from scripts.
ENGINE_REGISTER(Probe) {
    engine::lua::Class<Probe>("samples.Probe")
        .Base<engine::Behaviour>()
        .Constructor([](engine::GameObject* go) { return go->AddComponent<Probe>(); })
        .Field("hits", &Probe::hits)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("offset", &Probe::offset)
        .Field("mode", &Probe::mode)
        .Field("_secret", &Probe::_secret)
        .Method("Hit", &Probe::Hit)
        .DocumentOnly({"_secret"});
}

}  // namespace samples
