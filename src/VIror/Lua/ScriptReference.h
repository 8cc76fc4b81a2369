#pragma once
// The reference page for script authors (docs/scripting.md), made from the registrations: every
// class and enum under VIror and engine with its members, their kinds and argument lists, after
// the sections on how scripts use the host. `vihost --dump-api` prints it; a test keeps the
// checked-in page equal to it.
#include <string>

namespace VIror {

std::string ScriptReference();

}  // namespace VIror
