#pragma once
#include <memory>

#include "VIror/Base/Stream/XBinaryReader.h"

namespace VIror {

// The payload of every event of one connection (one instance per connection, reset before each
// event). Listeners read it during their call only.
class NetworkEventObject {
public:
    int errorCode = 0;
    int msgLen = 0;  // payload length of a receive event
    // A big-endian reader over the received payload; closed when the dispatch ends.
    std::shared_ptr<XBinaryReader> reader;

    void Reset() {
        errorCode = 0;
        msgLen = 0;
        reader.reset();
    }
};

}  // namespace VIror
