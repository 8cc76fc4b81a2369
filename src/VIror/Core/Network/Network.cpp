#include "VIror/Core/Network/Network.h"

#include "VIror/Core/Network/detail/FrameCutter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

#include "VIror/Base/Pool/ObjectPool.h"
#include "engine/core/Debug.h"
#include "engine/lua/Register.h"
#include "engine/net/TcpResolver.h"
#include "engine/net/TcpTransport.h"
#include "engine/lua/Register.h"

// The connection logs straight to the engine log, not through XDebug, so its messages appear also
// while XDebug logging is switched off.
using engine::Debug;

namespace VIror {

// The part of a connection that socket threads reach. Completions hold it by shared_ptr, so a
// connection may be destroyed while its socket still has operations outstanding.
struct Network::Shared {
    // The event lock. Recursive: listeners run under it during Update and may call Connect or
    // Clear, which take it again.
    std::recursive_mutex eventsLock;
    ObjectPool<NetworkStateObject> eventObjectPool{nullptr, [](NetworkStateObject& o) { o.Clear(); }};
    std::deque<std::unique_ptr<NetworkStateObject>> events;
    // events.size(), readable without the lock: a pass with nothing queued need not take it (the
    // main thread polling every frame would otherwise keep socket threads waiting for the lock).
    std::atomic<size_t> queued{0};
    // The socket whose notices count; changed only under the event lock.
    uint64_t generation = 0;

    struct Notice {
        NetworkStateType state;
        int errorCode;
        std::vector<uint8_t> data;
    };

    // Socket threads: queues notices of one socket in order, unless that socket was replaced.
    void Queue(uint64_t from, std::vector<Notice>& notices) {
        std::lock_guard<std::recursive_mutex> guard(eventsLock);
        if (from != generation) return;
        for (Notice& n : notices) {
            std::unique_ptr<NetworkStateObject> record = eventObjectPool.Get();
            record->state = n.state;
            record->errorCode = n.errorCode;
            record->data = std::move(n.data);
            record->generation = from;
            events.push_back(std::move(record));
        }
        queued.store(events.size(), std::memory_order_release);
    }
    void Queue(uint64_t from, NetworkStateType state, int errorCode) {
        std::vector<Notice> one;
        one.push_back({state, errorCode, {}});
        Queue(from, one);
    }
};

// One socket and everything tied to it: a new Connect makes a new session, so the receive buffer
// of a new socket always starts empty and nothing of an old one reaches it.
struct Network::Session : std::enable_shared_from_this<Network::Session> {
    Session(uint64_t gen, std::shared_ptr<engine::TcpSocket> s, std::shared_ptr<Shared> sh)
        : generation(gen), socket(std::move(s)), shared(std::move(sh)) {}

    const uint64_t generation;
    const std::shared_ptr<engine::TcpSocket> socket;
    const std::shared_ptr<Shared> shared;

    std::atomic<bool> connecting{true};  // until the connect completion runs

    // The stream lock: guards the outgoing queue and who owns the wire.
    std::mutex netStreamLock;
    bool writing = false;              // a write is on the wire
    std::vector<uint8_t> outgoing;     // whole frames waiting behind it, in send order
    std::vector<uint8_t> spare;        // a written buffer kept for its memory

    // Touched only by the single outstanding read and its completion: no lock.
    std::vector<uint8_t> byteBuffer = std::vector<uint8_t>(MAX_READ);
    detail::FrameCutter cutter;  // the frame being received

    bool IsCurrent() {
        std::lock_guard<std::recursive_mutex> guard(shared->eventsLock);
        return generation == shared->generation;
    }

    void OnConnect(const engine::TcpError& error) {
        connecting = false;
        if (error) {
            if (!IsCurrent()) return;  // replaced by a newer Connect: nobody waits for this one
            Debug::Log("OnConnect" + error.message);
            socket->Close();
            shared->Queue(generation, NetworkStateType::Connected, -1);
            return;
        }
        // The first read starts before the connect notice is queued.
        if (!StartRead()) return;
        shared->Queue(generation, NetworkStateType::Connected, 0);
    }

    // Answers false when the read could not start (a close notice is then queued).
    // The socket serialises its own calls, and only this session's single read touches the read
    // buffer, so starting a read takes no lock: a speculative receive inside it never holds up a
    // sender.
    bool StartRead() {
        try {
            auto self = shared_from_this();
            socket->AsyncRead(byteBuffer.data(), byteBuffer.size(),
                              [self](const engine::TcpError& e, size_t n) { self->OnRead(e, n); });
            return true;
        } catch (const std::exception&) {
            shared->Queue(generation, NetworkStateType::DisConnected, -1);
            return false;
        }
    }

    void OnRead(const engine::TcpError& error, size_t count) {
        if (error) {
            shared->Queue(generation, NetworkStateType::DisConnected,
                          error.kind == engine::TcpErrorKind::Aborted ? 0 : -1);
            return;
        }
        if (count == 0) {
            // The peer closed. The socket stays as it is; the scripts close it.
            shared->Queue(generation, NetworkStateType::DisConnected, -1);
            return;
        }
        std::vector<Shared::Notice> frames;
        CutFrames(count, frames);
        if (!frames.empty()) shared->Queue(generation, frames);
        StartRead();
    }

    void CutFrames(size_t count, std::vector<Shared::Notice>& frames) {
        cutter.Cut(byteBuffer.data(), count, [&](std::vector<uint8_t>&& payload) {
            frames.push_back({NetworkStateType::RectData, 0, std::move(payload)});
        });
    }

    // Main thread: puts one frame on the wire, or behind the write in flight. Whoever sets
    // `writing` owns the wire until its write completes, so the socket call itself is made
    // outside the stream lock: a large send never keeps the other thread waiting for the lock.
    void Send(const uint8_t* payload, size_t length) {
        const uint8_t header[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        std::vector<uint8_t> frame;
        {
            std::lock_guard<std::mutex> guard(netStreamLock);
            if (writing) {
                outgoing.insert(outgoing.end(), header, header + 2);
                outgoing.insert(outgoing.end(), payload, payload + length);
                return;
            }
            writing = true;
            frame.swap(spare);
        }
        frame.assign(header, header + 2);
        frame.insert(frame.end(), payload, payload + length);
        try {
            StartWrite(std::move(frame));
        } catch (...) {
            std::lock_guard<std::mutex> guard(netStreamLock);
            writing = false;
            outgoing.clear();
            throw;
        }
    }

    void StartWrite(std::vector<uint8_t> bytes) {
        auto self = shared_from_this();
        socket->AsyncWrite(std::move(bytes), [self](const engine::TcpError& e, std::vector<uint8_t>&& written) {
            self->OnWrite(e, std::move(written));
        });
    }

    void OnWrite(const engine::TcpError& error, std::vector<uint8_t>&& written) {
        std::string failure;
        std::vector<uint8_t> next;
        written.clear();  // its memory takes the next frames: steady sending allocates nothing
        {
            std::lock_guard<std::mutex> guard(netStreamLock);
            if (error) {
                // The socket is broken: what waits behind the failed write cannot follow it.
                writing = false;
                outgoing.clear();
                failure = error.message;
            } else if (!outgoing.empty()) {
                next.swap(outgoing);  // still `writing`: this thread keeps the wire
                outgoing.swap(written);
            } else {
                writing = false;
                spare.swap(written);
            }
        }
        if (!next.empty()) {
            try {
                StartWrite(std::move(next));
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> guard(netStreamLock);
                writing = false;
                outgoing.clear();
                failure = e.what();
            }
        }
        // Every failed write is reported, one cut short by this side's own close too.
        if (!failure.empty()) Debug::LogError("OnWrite--->>>" + failure);
    }
};

Network::Network() : Network(engine::TcpResolver::System(), engine::TcpTransport::System()) {}

Network::Network(std::shared_ptr<engine::TcpResolver> resolver, std::shared_ptr<engine::TcpTransport> transport)
    : m_resolver(std::move(resolver)), m_transport(std::move(transport)), m_shared(std::make_shared<Shared>()) {}

Network::~Network() { CloseSession(); }

// Closes the current socket in any state and makes every notice of it stale.
void Network::CloseSession() {
    std::lock_guard<std::recursive_mutex> guard(m_shared->eventsLock);
    ++m_shared->generation;
    if (m_session) {
        m_session->socket->Close();
        m_session.reset();
    }
}

void Network::Connect(const std::string& host, int port) {
    CloseSession();
    uint64_t generation;
    {
        std::lock_guard<std::recursive_mutex> guard(m_shared->eventsLock);
        generation = m_shared->generation;
    }
    std::shared_ptr<engine::TcpSocket> socket;
    try {
        if (port < 0 || port > 65535) throw engine::Error("port " + std::to_string(port) + " is out of range");
        const engine::TcpResolver::Result resolved = m_resolver->Resolve(host);
        if (!resolved.error.empty()) throw engine::Error(resolved.error);
        if (resolved.addresses.empty()) {
            Debug::LogError("host invalid");
            return;
        }
        // The socket takes the family of the first address; the connect tries that family's
        // addresses in the order the lookup gave them.
        const engine::TcpFamily family = resolved.addresses.front().family;
        std::vector<engine::TcpAddress> addresses;
        for (const auto& a : resolved.addresses)
            if (a.family == family) addresses.push_back(a);

        engine::TcpSocketOptions options;
        options.sendTimeoutMs = m_sendTimeout;
        options.receiveTimeoutMs = m_recvTimeout;
        options.linger = true;
        options.lingerSeconds = 10;
        options.noDelay = true;
        socket = m_transport->Open(family, options);
        auto session = std::make_shared<Session>(generation, socket, m_shared);
        m_session = session;
        socket->AsyncConnect(std::move(addresses), static_cast<uint16_t>(port),
                             [session](const engine::TcpError& e) { session->OnConnect(e); });
    } catch (const std::exception& e) {
        Debug::Log("begin connect socket error");
        if (socket) socket->Close();
        m_session.reset();
        Debug::LogError(e.what());
    }
}

// A socket the peer already closed is closed too (it no longer reports itself connected, but its
// descriptor is still held); only a pending connect is left alone.
void Network::DisConnect() {
    if (m_session && !m_session->connecting) m_session->socket->Close();
}

bool Network::IsConnected() const { return m_session && m_session->socket->IsConnected(); }

void Network::SetTimeout(int time) { m_recvTimeout = time; }

std::shared_ptr<XBinaryWriter> Network::BeginPack() {
    if (!m_packStream->IsClosed()) {
        m_packStream->SetLength(0);
        m_packStream->SetPosition(0);
    }
    return m_packWriter;
}

bool Network::EndPack() {
    if (!IsConnected()) return false;
    const size_t length = m_packStream->GetLength();
    if (length > MaxPayload) {
        Debug::LogError("EndPack: message of " + std::to_string(length) +
                        " bytes is longer than a frame can hold (65535); nothing sent");
        return false;
    }
    SendFrame(m_packStream->Data(), length);
    return true;
}

void Network::SendBytes(const std::vector<uint8_t>& message, int msgLen) {
    if (!IsConnected()) {
        Debug::Log("SendBytes _client==null");
        return;
    }
    size_t length = static_cast<size_t>(msgLen);
    if (msgLen == 0) {
        length = message.size();
        if (length > MaxPayload) {
            Debug::LogError("SendBytes: array of " + std::to_string(length) +
                            " bytes is longer than a frame can hold (65535); nothing sent");
            return;
        }
    } else if (msgLen < 0 || length > message.size() || length > MaxPayload) {
        Debug::LogError("SendBytes: msgLen " + std::to_string(msgLen) + " does not fit an array of " +
                        std::to_string(message.size()) + " bytes; nothing sent");
        return;
    }
    SendFrame(message.data(), length);
}

void Network::SendFrame(const uint8_t* payload, size_t length) { m_session->Send(payload, length); }

void Network::Clear() {
    CloseSession();
    {
        std::lock_guard<std::recursive_mutex> guard(m_shared->eventsLock);
        while (!m_shared->events.empty()) {
            m_shared->eventObjectPool.Release(std::move(m_shared->events.front()));
            m_shared->events.pop_front();
        }
        m_shared->queued.store(0, std::memory_order_release);
    }
    m_packWriter->Close();
    ClearEvent();
}

void Network::Update() {
    if (m_shared->queued.load(std::memory_order_acquire) == 0) return;
    std::lock_guard<std::recursive_mutex> guard(m_shared->eventsLock);
    while (!m_shared->events.empty()) {
        std::unique_ptr<NetworkStateObject> notice = std::move(m_shared->events.front());
        m_shared->events.pop_front();
        m_shared->queued.store(m_shared->events.size(), std::memory_order_release);
        // Released on every way out, a listener's exception included.
        struct Recycle {
            Shared& shared;
            std::unique_ptr<NetworkStateObject>& notice;
            ~Recycle() { shared.eventObjectPool.Release(std::move(notice)); }
        } recycle{*m_shared, notice};
        if (notice->generation != m_shared->generation) continue;

        m_tempEvent->Reset();
        switch (notice->state) {
            case NetworkStateType::Connected:
                m_tempEvent->errorCode = notice->errorCode;
                DispatchEvent(ConnectEvent, std::any(m_tempEvent));
                break;
            case NetworkStateType::DisConnected:
                m_tempEvent->errorCode = notice->errorCode;
                DispatchEvent(CloseEvent, std::any(m_tempEvent));
                break;
            case NetworkStateType::RectData: {
                m_tempEvent->msgLen = static_cast<int>(notice->data.size());
                auto reader = std::make_shared<XBinaryReader>(std::move(notice->data));
                m_tempEvent->reader = reader;
                // The reader is good for the dispatch only, also when a listener throws.
                struct CloseReader {
                    XBinaryReader& reader;
                    ~CloseReader() { reader.Close(); }
                } closeReader{*reader};
                DispatchEvent(RecvEvent, std::any(m_tempEvent));
                break;
            }
        }
    }
}


ENGINE_REGISTER(Network) {
    using N = Network;
    engine::lua::Class<NetworkEventObject>("VIror.NetworkEventObject")
        .Field("errorCode", &NetworkEventObject::errorCode)
        .Field("msgLen", &NetworkEventObject::msgLen)
        .Field("reader", &NetworkEventObject::reader);
    // Connections are made by NetworkManager.CreateNetwork; the events carry the one reused
    // NetworkEventObject of the connection as their data.
    engine::lua::Class<N>("VIror.Network").Base<EventManager>()
        .Constant("ConnectEvent", N::ConnectEvent)
        .Constant("CloseEvent", N::CloseEvent)
        .Constant("RecvEvent", N::RecvEvent)
        .Constant("MAX_READ", N::MAX_READ)
        .Method("Connect", &N::Connect)
        .Method("DisConnect", &N::DisConnect)
        .Method("IsConnected", &N::IsConnected)
        .Method("SetTimeout", &N::SetTimeout)
        .Method("BeginPack", &N::BeginPack)
        .Method("EndPack", &N::EndPack)
        .Method("SendBytes", &N::SendBytes)
        .Method("Clear", &N::Clear);
    engine::lua::Enum<NetworkStateType>("VIror.NetworkStateType")
        .Value("Connected", NetworkStateType::Connected)
        .Value("DisConnected", NetworkStateType::DisConnected)
        .Value("RectData", NetworkStateType::RectData);
}

}  // namespace VIror
