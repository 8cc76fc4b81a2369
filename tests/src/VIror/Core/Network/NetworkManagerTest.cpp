/*
 * Checks how the manager drives its connections from the engine's frame loop, with fake sockets in
 * place of a network except in the last test. Adding or removing a connection between frames takes
 * effect at the next step, which takes in new connections, dispatches their queued events and
 * clears the removed ones. Steppables run after the connections are dispatched. The test completes
 * socket operations itself; that queues events, and Frames lets them reach the listeners.
 */
#include "VIror/Core/Network/NetworkManager.h"

#include <gmock/gmock.h>

#include "FakeTcp.h"
#include "common/EngineFixture.h"
#include "common/LoopbackServer.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"

using testing_support::FakeTcpResolver, testing_support::FakeTcpSocket, testing_support::FakeTcpTransport;

// The manager on the engine's fixed-step frame loop, making connections on fake sockets.
class NetworkManager : public testing_support::EngineTest {
protected:
    std::shared_ptr<FakeTcpResolver> resolver = std::make_shared<FakeTcpResolver>();
    std::shared_ptr<FakeTcpTransport> transport = std::make_shared<FakeTcpTransport>();
    VIror::NetworkManager* manager = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        manager = VIror::NetworkManager::Instance();
        // The factory makes the connections for CreateNetwork. They share one transport, so Last()
        // is the socket of the latest Connect on any of them.
        manager->SetNetworkFactory([this] { return std::make_shared<VIror::Network>(resolver, transport); });
    }

    // A connection of the manager whose connect completed, with a listener counting its events.
    std::shared_ptr<VIror::Network> Connected(int& events) {
        auto network = manager->CreateNetwork();
        network->AddEventListener(VIror::Network::ConnectEvent,
                                  VIror::EventCallback1([&events](VIror::EventContext*) { ++events; }));
        network->AddEventListener(VIror::Network::RecvEvent,
                                  VIror::EventCallback1([&events](VIror::EventContext*) { ++events; }));
        network->Connect("game.example", 1);
        // Queues the connect event without raising it, so the caller's count is still 0 on return.
        // The listeners hold a reference to that count, so it must live for as long as frames are
        // run.
        transport->Last().CompleteConnect();
        return network;
    }
};

TEST_F(NetworkManager, LivesOnItsOwnPersistentObject) {
    EXPECT_EQ(manager->GetGameObject()->GetName(), "NetworkManager");
    EXPECT_EQ(VIror::NetworkManager::Instance(), manager);
}

TEST_F(NetworkManager, NewConnectionIsDispatchedFromTheNextFrameStep) {
    int events = 0;
    auto network = Connected(events);
    EXPECT_EQ(events, 0);
    Frames(1);
    EXPECT_EQ(events, 1);
    // Two zero bytes are a whole frame with an empty payload, enough for one receive event.
    transport->Last().Deliver({0, 0});
    Frames(1);
    EXPECT_EQ(events, 2);
}

// The removal is requested while the connection still waits to join. It has to be kept until the
// step, or the connection would join afterwards and stay.
TEST_F(NetworkManager, RemoveBeforeJoiningStillRemovesAndClears) {
    int events = 0;
    auto network = Connected(events);
    FakeTcpSocket& socket = transport->Last();
    manager->RemoveNetwork(network);
    Frames(1);
    EXPECT_EQ(events, 1) << "it joins, is dispatched, then removed, all in that step";
    EXPECT_TRUE(socket.closed);
    EXPECT_FALSE(network->IsConnected());
}

TEST_F(NetworkManager, RemoveAfterJoiningClearsAtTheFollowingStep) {
    int events = 0;
    auto network = Connected(events);
    Frames(1);
    ASSERT_EQ(events, 1);
    manager->RemoveNetwork(network);
    manager->RemoveNetwork(network);  // twice: one removal, one clear
    // The request is just noted here: nothing is closed until the next step.
    EXPECT_TRUE(network->IsConnected());
    // These bytes arrive after the removal was requested. That they are still raised shows that
    // the step dispatches before it clears.
    transport->Last().Deliver({0, 0});
    Frames(1);
    EXPECT_EQ(events, 2) << "dispatched once more in the step that removes it";
    EXPECT_FALSE(network->IsConnected());
    EXPECT_TRUE(transport->Last().closed);
}

TEST_F(NetworkManager, ListenerErrorLeavesTheStepAndTheRestWaitsForTheNextFrame) {
    auto failing = manager->CreateNetwork();
    bool thrown = false;
    failing->AddEventListener(VIror::Network::ConnectEvent, VIror::EventCallback1([&thrown](VIror::EventContext*) {
        // Throws once, so a repeated connect event would not stop the second frame as well.
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("script error in listener");
        }
    }));
    failing->Connect("game.example", 1);
    transport->Last().CompleteConnect();
    int events = 0;
    // Created after the failing connection, so its turn comes later in the same pass.
    auto second = Connected(events);
    int stepped = 0;
    // The second member is the action for clearing, left null because this test has nothing to
    // clear.
    manager->AddSteppable({[&stepped] { ++stepped; }, nullptr});

    engine::LogCapture log;
    Frames(1);
    EXPECT_TRUE(log.Contains("script error in listener")) << "the frame loop logs it";
    EXPECT_EQ(events, 0) << "connections after the failing one wait";
    EXPECT_EQ(stepped, 0);
    Frames(1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(stepped, 1);
}

TEST_F(NetworkManager, SteppablesRunEachFrameAfterTheConnectionsAndAreClearedOnDestroy) {
    std::vector<std::string> order;
    auto network = manager->CreateNetwork();
    network->AddEventListener(VIror::Network::ConnectEvent,
                              VIror::EventCallback1([&order](VIror::EventContext*) { order.push_back("connect"); }));
    network->Connect("game.example", 1);
    transport->Last().CompleteConnect();
    manager->AddSteppable({[&order] { order.push_back("step"); }, [&order] { order.push_back("clear"); }});
    Frames(2);
    // The queued connect event is raised once, while the steppable runs in both frames.
    EXPECT_EQ(order, (std::vector<std::string>{"connect", "step", "step"}));

    auto waiting = manager->CreateNetwork();  // not joined yet
    waiting->Connect("game.example", 2);
    // The reference outlives the manager, because the fixture's transport shares ownership of the
    // socket.
    FakeTcpSocket& pending = transport->Last();
    // Takes the manager component down with its object, so manager must not be used after this
    // line.
    engine::Object::DestroyImmediate(manager->GetGameObject());
    EXPECT_EQ(order.back(), "clear");
    EXPECT_FALSE(network->IsConnected());
    EXPECT_TRUE(pending.closed) << "connections waiting to join are cleared too";
}

TEST_F(NetworkManager, LoopbackConnectionThroughTheFrameLoop) {
    testing_support::LoopbackServer server;
    // Without a factory the manager makes its default connections, which use real sockets.
    manager->SetNetworkFactory(nullptr);
    auto network = manager->CreateNetwork();
    // Starts at a value other than the 0 of a successful connect, so a missing event shows up.
    int code = 1;
    std::string echoed;
    network->AddEventListener(VIror::Network::ConnectEvent, VIror::EventCallback1([&](VIror::EventContext* c) {
        code = std::any_cast<std::shared_ptr<VIror::NetworkEventObject>>(c->data)->errorCode;
        // Sends from inside the connect event. The server returns the frame unchanged, so
        // ReadString in the other listener can undo WriteString.
        network->BeginPack()->WriteString("ping");
        network->EndPack();
    }));
    network->AddEventListener(VIror::Network::RecvEvent, VIror::EventCallback1([&](VIror::EventContext* c) {
        echoed = std::any_cast<std::shared_ptr<VIror::NetworkEventObject>>(c->data)->reader->ReadString();
    }));
    network->Connect("127.0.0.1", server.Port());
    // Real sockets complete outside the frame loop, so frames are run until the echo is there or
    // the pump gives up.
    ASSERT_TRUE(testing_support::PumpUntil([] { Frames(1); }, [&] { return !echoed.empty(); }));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(echoed, "ping");
}
