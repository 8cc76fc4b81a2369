#pragma once
// One framed TCP connection: frames are a u16 big-endian payload length followed by the payload
// (0 to 65,535 bytes), both directions. Connect, read and write run asynchronously; the socket
// threads queue connect, close and receive notices, and Update raises them as events on the main
// thread. Events carry a NetworkEventObject (std::shared_ptr) as their data.
//
// Threads and locks: every public operation runs on the main thread. The event lock guards the
// notice queue; Update holds it for its whole pass, so listeners run under it and may send. The
// stream lock guards the outgoing queue (the socket serialises its own calls). Lock order: event
// lock, then stream lock; no thread takes the event lock while it holds the stream lock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryWriter.h"
#include "VIror/Core/Event/EventManager.h"
#include "VIror/Core/Network/NetworkEventObject.h"
#include "VIror/Core/Network/NetworkStateObject.h"
#include "engine/net/Fwd.h"

namespace VIror {

class Network : public EventManager {
public:
    // errorCode 0 connected, -1 failed.
    static inline const std::string ConnectEvent = "ConnectEvent";
    // errorCode -1 when the peer closed or a read failed; 0 when this side closed the socket.
    static inline const std::string CloseEvent = "CloseEvent";
    // A whole frame arrived: msgLen and reader are set.
    static inline const std::string RecvEvent = "RecvEvent";
    static constexpr int MAX_READ = 65536;
    static constexpr size_t MaxPayload = 65535;

    // A connection on the system's sockets and name lookup.
    Network();
    // A connection on other sockets and lookup (tests).
    Network(std::shared_ptr<engine::TcpResolver> resolver, std::shared_ptr<engine::TcpTransport> transport);
    ~Network() override;

    // Closes the current socket, whatever its state, and starts a new connection; its outcome
    // arrives as ConnectEvent. A host without addresses or a connect that cannot start is logged
    // and raises no event. Notices of the replaced socket are dropped.
    void Connect(const std::string& host, int port);
    // Closes the socket unless its connect is still pending. A read still outstanding then ends
    // with a CloseEvent with 0.
    void DisConnect();
    bool IsConnected() const;
    // The receive timeout in ms for the next Connect.
    void SetTimeout(int time);

    // Starts a new message; the script writes it with the returned writer.
    std::shared_ptr<XBinaryWriter> BeginPack();
    // Sends what was written since BeginPack as one frame. False when not connected, or when the
    // message is longer than 65,535 bytes (logged; nothing is sent).
    bool EndPack();
    // Sends the first msgLen bytes of message as one frame; msgLen 0 means the whole array. A
    // msgLen past the end of the array, or a whole array over 65,535 bytes, is logged and nothing
    // is sent. Frames go out whole and in call order.
    void SendBytes(const std::vector<uint8_t>& message, int msgLen);

    // Closes the socket in any state, the pack writer and every listener; the connection is not
    // used afterwards. Calling it again does nothing more.
    void Clear();

    // Main thread, called by the manager once per frame: raises the queued notices in arrival
    // order. A listener's exception ends the pass (the notice being raised is dropped, the rest
    // stay queued) and propagates.
    void Update();

    int GetRecvTimeout() const { return m_recvTimeout; }
    int GetSendTimeout() const { return m_sendTimeout; }

private:
    struct Shared;
    struct Session;

    void SendFrame(const uint8_t* payload, size_t length);
    void CloseSession();

    int m_recvTimeout = 10000;
    int m_sendTimeout = 1000;
    std::shared_ptr<engine::TcpResolver> m_resolver;
    std::shared_ptr<engine::TcpTransport> m_transport;
    std::shared_ptr<Shared> m_shared;    // what socket completions may touch; they hold it too
    std::shared_ptr<Session> m_session;  // the current socket, if any
    std::shared_ptr<MemoryStream> m_packStream = std::make_shared<MemoryStream>();
    std::shared_ptr<XBinaryWriter> m_packWriter = std::make_shared<XBinaryWriter>(m_packStream);
    std::shared_ptr<NetworkEventObject> m_tempEvent = std::make_shared<NetworkEventObject>();
};

}  // namespace VIror
