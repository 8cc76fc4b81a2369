#pragma once
// Forward declarations of the public classes of engine/net (networking), for headers
// that only name them. Include the class's own header to use one.

namespace engine {

class DownloadHandler;
struct HttpHeadResult;
struct HttpStreamHandler;
struct HttpStreamHead;
struct HttpStreamResult;
struct HttpTimeouts;
struct TcpAddress;
struct TcpError;
class TcpResolver;
class TcpSocket;
struct TcpSocketOptions;
class TcpTransport;
class BundleWebRequest;
class WebRequest;

}  // namespace engine
