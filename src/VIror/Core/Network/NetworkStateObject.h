#pragma once
#include <cstdint>
#include <vector>

namespace VIror {

enum class NetworkStateType { Connected = 0, DisConnected = 1, RectData = 2 };

// A notice queued by a socket thread for the main thread.
class NetworkStateObject {
public:
    NetworkStateType state = NetworkStateType::Connected;
    int errorCode = 0;
    std::vector<uint8_t> data;  // the payload of a RectData notice
    // The socket the notice came from; notices of a socket that was replaced are dropped.
    uint64_t generation = 0;

    void Clear() {
        errorCode = 0;
        data = {};
    }
};

}  // namespace VIror
