#pragma once
// The persistent component (object "NetworkManager") that owns the connections: it creates them,
// lets each dispatch its queued events once per frame, and removes them on request. Main thread.
#include <functional>
#include <memory>
#include <vector>

#include "VIror/Base/SingletonMonoBehavior.h"
#include "VIror/Core/Network/HttpClient.h"
#include "VIror/Core/Network/Network.h"

namespace VIror {

class NetworkManager : public SingletonMonoBehavior<NetworkManager> {
public:
    // Something else the manager drives: stepped once per frame after the connections, cleared
    // when the manager is destroyed. The HTTP client registers itself here.
    struct Steppable {
        std::function<void()> update;
        std::function<void()> clear;
    };

    NetworkManager();
    const char* GetTypeName() const override { return "NetworkManager"; }

    // The one HTTP client, made with the manager and stepped after the connections.
    std::shared_ptr<HttpClient> GetHttpClient() const { return _httpClient; }

    // A new connection; it joins the dispatch list at the start of the next frame step. The caller
    // adds its listeners and calls Connect.
    std::shared_ptr<Network> CreateNetwork();
    // Removes and clears the connection at the next frame step, whether it has joined the dispatch
    // list yet or not. Unknown connections and repeated calls are ignored.
    void RemoveNetwork(const std::shared_ptr<Network>& network);

    // Hook for the HTTP client (and anything else stepped with the connections).
    void AddSteppable(Steppable steppable);

    // Replaces how CreateNetwork makes connections (tests: connections on fake sockets).
    void SetNetworkFactory(std::function<std::shared_ptr<Network>()> factory) { m_factory = std::move(factory); }

    // The frame step: join new connections, dispatch every connection in list order, remove what
    // was asked for, then step the steppables. A listener's exception leaves the step at once.
    void Update() override;
    // Clears every connection (listed, waiting to join or waiting for removal), then the steppables.
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<Network>> _networkList;
    std::vector<std::shared_ptr<Network>> _dispatching;  // Update's walk list, kept for its capacity
    std::vector<std::shared_ptr<Network>> _addNetworkList;
    std::vector<std::shared_ptr<Network>> _removeNetworkList;
    std::vector<Steppable> m_steppables;
    std::shared_ptr<HttpClient> _httpClient;
    std::function<std::shared_ptr<Network>()> m_factory;
};

}  // namespace VIror
