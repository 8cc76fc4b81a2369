/*
 * Steps the connections and then the steppables once per frame. Creating or removing a connection
 * only queues it: Update joins the queued ones, lets the listed ones raise their events, then
 * applies the removals. Listeners can therefore call back into the manager while the walk is
 * running.
 */
#include "VIror/Core/Network/NetworkManager.h"

#include <algorithm>
#include "engine/lua/Register.h"

namespace VIror {
namespace {
bool Holds(const std::vector<std::shared_ptr<Network>>& list, const std::shared_ptr<Network>& n) {
    return std::find(list.begin(), list.end(), n) != list.end();
}
}  // namespace

NetworkManager::NetworkManager() : _httpClient(std::make_shared<HttpClient>()) {
    // Both lambdas hold the client by shared_ptr, so it lives at least as long as its entry in
    // m_steppables.
    AddSteppable({[client = _httpClient] { client->Update(); }, [client = _httpClient] { client->Clear(); }});
}

std::shared_ptr<Network> NetworkManager::CreateNetwork() {
    auto network = m_factory ? m_factory() : std::make_shared<Network>();
    _addNetworkList.push_back(network);
    return network;
}

void NetworkManager::RemoveNetwork(const std::shared_ptr<Network>& network) {
    if (!network || Holds(_removeNetworkList, network)) return;
    if (Holds(_networkList, network) || Holds(_addNetworkList, network)) _removeNetworkList.push_back(network);
}

void NetworkManager::AddSteppable(Steppable steppable) { m_steppables.push_back(std::move(steppable)); }

void NetworkManager::Update() {
    // Joining comes before removal, so a connection created and removed between two steps is in
    // the list when the erase below looks for it.
    _networkList.insert(_networkList.end(), _addNetworkList.begin(), _addNetworkList.end());
    _addNetworkList.clear();

    // A listener may create or remove connections while it runs: walk a copy, made in a buffer
    // kept from the last frame (taken out while in use, so a nested Update gets its own).
    std::vector<std::shared_ptr<Network>> dispatching;
    dispatching.swap(_dispatching);
    dispatching.assign(_networkList.begin(), _networkList.end());
    // With A and B listed, if A's listener removes B, B still dispatches in this pass and is
    // cleared after it.
    for (const auto& network : dispatching) network->Update();
    dispatching.clear();
    _dispatching.swap(dispatching);

    // Taken out first, so a RemoveNetwork made during Clear queues for the next step instead of
    // changing the list being walked.
    const std::vector<std::shared_ptr<Network>> removing = std::move(_removeNetworkList);
    _removeNetworkList.clear();
    for (const auto& network : removing) {
        _networkList.erase(std::remove(_networkList.begin(), _networkList.end(), network), _networkList.end());
        network->Clear();
    }

    // The HTTP client's step goes here, after the connections (registered through AddSteppable).
    for (const Steppable& s : m_steppables)
        if (s.update) s.update();
}

void NetworkManager::OnDestroy() {
    // A connection waiting for removal can stand in two lists and get Clear twice, which Network
    // allows.
    for (auto* list : {&_networkList, &_addNetworkList, &_removeNetworkList}) {
        for (const auto& network : *list) network->Clear();
        list->clear();
    }
    for (const Steppable& s : m_steppables)
        if (s.clear) s.clear();
    m_steppables.clear();
}


ENGINE_REGISTER(NetworkManager) {
    using M = NetworkManager;
    engine::lua::Class<M>("VIror.NetworkManager").Base<engine::Behaviour>()
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Method("GetHttpClient", &M::GetHttpClient)
        .Method("CreateNetwork", &M::CreateNetwork)
        .Method("RemoveNetwork", &M::RemoveNetwork);
}

}  // namespace VIror
