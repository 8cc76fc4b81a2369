#pragma once
// A listener of string-keyed events: a callable taking the dispatch's EventContext, plus the
// identity by which it is found again for removal (see Delegate).
#include "VIror/Base/Delegate.h"

namespace VIror {

class EventContext;

class EventCallback1 : public Delegate<void(EventContext*)> {
public:
    using Delegate::Delegate;
};

}  // namespace VIror
