#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/net/TcpSocket.h"

namespace engine {

// Name lookup, blocking on the calling thread.
class TcpResolver {
public:
    struct Result {
        std::vector<TcpAddress> addresses;  // in the order the lookup gave them
        std::string error;                  // non-empty when the lookup itself failed
    };

    virtual ~TcpResolver() = default;
    virtual Result Resolve(const std::string& host) = 0;

    // The system's lookup (numeric addresses are taken as they are, names go to the system resolver).
    static std::shared_ptr<TcpResolver> System();
};

}  // namespace engine
