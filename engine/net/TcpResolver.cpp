/*
 * Looks up host names through asio, blocking the caller, and reports a failed lookup as text in
 * the result.
 */
#include "engine/net/TcpResolver.h"

#include <asio.hpp>

namespace engine {
namespace {

class AsioTcpResolver final : public TcpResolver {
public:
    Result Resolve(const std::string& host) override {
        Result result;
        asio::io_context io;  // a blocking lookup needs a context, never a running one
        asio::ip::tcp::resolver resolver(io);
        asio::error_code ec;
        // The empty service name leaves the port out of the lookup; only addresses are kept.
        const auto entries = resolver.resolve(host, "", ec);
        if (ec) {
            result.error = ec.message();
            return result;
        }
        for (const auto& entry : entries) {
            const asio::ip::address ip = entry.endpoint().address();
            result.addresses.push_back({ip.to_string(), ip.is_v6() ? TcpFamily::V6 : TcpFamily::V4});
        }
        return result;
    }
};

}  // namespace

std::shared_ptr<TcpResolver> TcpResolver::System() {
    // Built once, on first use; it has no data members, so callers share no mutable state.
    static const auto resolver = std::make_shared<AsioTcpResolver>();
    return resolver;
}

}  // namespace engine
