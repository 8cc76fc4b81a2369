#pragma once
#include <memory>

#include "engine/net/TcpSocket.h"

namespace engine {

// Makes sockets. The system transport runs every completion on one shared worker thread.
class TcpTransport {
public:
    virtual ~TcpTransport() = default;
    virtual std::shared_ptr<TcpSocket> Open(TcpFamily family, const TcpSocketOptions& options) = 0;

    // The real sockets (asio). Lives until the process ends.
    static std::shared_ptr<TcpTransport> System();
};

}  // namespace engine
