#pragma once
#include "XGame/Sdk/SdkStub_Empty.h"

namespace VIror {

// The iPhone build has no shell of its own yet: it behaves as the empty stub.
class SdkStub_iOS : public SdkStub_Empty {
public:
    explicit SdkStub_iOS(ISdkStubClient* client) : SdkStub_Empty(client) {}
};

}  // namespace VIror
