/*
 * Runs the HTTP client against a loopback server and checks how finished requests are reported.
 * Requests progress in the background, but callbacks and events are raised from Update. Most tests
 * therefore wait until the pending requests are done and then call Update, which makes the order
 * of deliveries predictable. The fixture listens for response and error events and copies them
 * into one log. The last two tests drive the client through the manager's frame step and from a
 * Lua script.
 */
#include "VIror/Core/Network/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "VIror/Core/Event/EventContext.h"
#include "VIror/Core/Network/NetworkManager.h"
#include "common/LoopbackHttpServer.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/lua/LuaEnv.h"

using testing_support::LoopbackHttpServer;
using VIror::EventContext;

namespace {

// Sees the pending list, to wait until every request has finished before one Update.
class ProbeClient : public VIror::HttpClient {
public:
    // An empty list counts as done, so waiting with nothing pending ends at once.
    bool AllDone() const {
        for (auto& r : _responseObjList)
            if (!r->asyncOperation->IsDone()) return false;
        return true;
    }
    size_t Pending() const { return _responseObjList.size(); }
};

// A copy of the values in one event. The client's result record can't be kept for later checks,
// because its downloadHandler reads as null once Update has returned.
struct Seen {
    std::string kind, url, error, body;
    int id;
    int64_t code;
};

}  // namespace

class HttpClient : public ::testing::Test {
protected:
    void SetUp() override {
        server.ServeFile("/a", "alpha");
        server.ServeFile("/b", "bravo");
        server.ServeFile("/form", "posted");
        // Makes a listener that stamps its entries with kind, so both events can share one log in
        // the order they were raised. The event data must hold exactly an HttpResultData pointer,
        // or any_cast throws.
        auto record = [this](const char* kind) {
            return [this, kind](EventContext* c) {
                auto* r = std::any_cast<VIror::HttpClient::HttpResultData*>(c->data);
                // A result without a download handler is logged with an empty body.
                events.push_back({kind, r->url, r->error, r->downloadHandler ? r->downloadHandler->GetText() : "",
                                  r->id, r->responseCode});
            };
        };
        client.AddEventListener(VIror::HttpClient::ResponseEvent, VIror::EventCallback1(record("response")));
        client.AddEventListener(VIror::HttpClient::ErrorEvent, VIror::EventCallback1(record("error")));
    }

    // Gives up after 20 seconds, so a stuck request fails the test and does not hang it. The
    // ASSERT leaves just this method: the calling test goes on after a failure.
    void WaitAllDone() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!client.AllDone() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(client.AllDone());
    }

    // Declared before the client, so the client is destroyed first, while the server still exists.
    LoopbackHttpServer server;
    ProbeClient client;
    std::vector<Seen> events;
};

TEST_F(HttpClient, DeliversInSendingOrderCallbackFirstThenEvent) {
    std::vector<std::string> order;
    client.HttpGet(server.Url("/a"), 1001, [&](const std::string& url, const engine::DownloadHandler* d,
                                               const std::string& error) {
        // Notes how many events were logged so far. The expected 0 proves that the callback runs
        // before the event of its own request.
        order.push_back("callback " + url + " " + d->GetText() + " [" + error + "] events=" +
                        std::to_string(events.size()));
    });
    client.HttpGet(server.Url("/b"), 7, nullptr);
    WaitAllDone();
    client.Update();
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "callback " + server.Url("/a") + " alpha [] events=0");
    EXPECT_EQ(events[0].kind, "response");
    EXPECT_EQ(events[0].id, 1001);
    EXPECT_EQ(events[0].body, "alpha");
    EXPECT_EQ(events[0].code, 200);
    // Id 7 comes after 1001: the order of sending decides, not the id.
    EXPECT_EQ(events[1].id, 7);
    EXPECT_EQ(events[1].url, server.Url("/b"));
    EXPECT_EQ(events[1].body, "bravo");
    EXPECT_EQ(client.Pending(), 0u);
    // After the pass the result record no longer points at the last download.
    EXPECT_EQ(client.GetHttpResult().downloadHandler, nullptr);
    // Delivered requests have left the list, so a second pass adds no event.
    client.Update();
    EXPECT_EQ(events.size(), 2u);
}

// A 404 counts as an error although the server answered. The callback and the event get the same
// status line as text, and the event also carries the code.
TEST_F(HttpClient, NotFoundReachesCallbackAndErrorEvent) {
    std::string callbackError;
    client.HttpGet(server.Url("/missing"), 3, [&](const std::string&, const engine::DownloadHandler*,
                                                  const std::string& error) { callbackError = error; });
    WaitAllDone();
    client.Update();
    EXPECT_EQ(callbackError, "HTTP/1.1 404 Not Found");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, "error");
    EXPECT_EQ(events[0].code, 404);
    EXPECT_EQ(events[0].error, callbackError);
}

// No callback is passed for a post, so both outcomes are read from the event log: the served path
// gives a response, the unknown one an error.
TEST_F(HttpClient, PostIsReportedOnlyThroughEvents) {
    client.HttpPos(server.Url("/form"), "a=1&b=two", 9);
    client.HttpPos(server.Url("/nowhere"), "x", 10);
    WaitAllDone();
    client.Update();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, "response");
    EXPECT_EQ(events[0].body, "posted");
    EXPECT_EQ(events[1].kind, "error");
    EXPECT_EQ(events[1].id, 10);
    // The body is compared just for the served path. The Count check below makes sure that such a
    // request exists, since this loop would also pass on an empty log.
    for (const auto& r : server.Requests())
        if (r.path == "/form") {
            EXPECT_EQ(r.body, "a=1&b=two");
        }
    EXPECT_EQ(server.Count("POST", "/form"), 1);
}

// The URL is taken while the server runs, and then nothing answers there. Without a status line
// the code stays 0, so the error text is the one sign of what happened.
TEST_F(HttpClient, UnreachableServerIsAnErrorEventWithoutStatus) {
    std::string url = server.Url("/a");
    server.Stop();
    client.HttpGet(url, 1, nullptr);
    WaitAllDone();
    client.Update();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, "error");
    EXPECT_EQ(events[0].code, 0);
    EXPECT_NE(events[0].error, "");
}

// A request leaves the list before its callback runs. The exception therefore costs the first
// request its event, but it can't be delivered again: Pending drops from 2 to 1, and the next
// Update goes on with the second request.
TEST_F(HttpClient, ThrowingCallbackNeverDeliversItsRequestTwice) {
    int firstCalls = 0, secondCalls = 0;
    client.HttpGet(server.Url("/a"), 1, [&](const std::string&, const engine::DownloadHandler*, const std::string&) {
        ++firstCalls;
        throw std::runtime_error("script error");
    });
    client.HttpGet(server.Url("/b"), 2, [&](const std::string&, const engine::DownloadHandler*, const std::string&) {
        ++secondCalls;
    });
    WaitAllDone();
    EXPECT_THROW(client.Update(), std::runtime_error);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(client.Pending(), 1u);
    client.Update();
    // One more pass shows that neither request comes back.
    client.Update();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 2);
}

// The fixture's listener was added first, so it logs the event before this one throws. Both
// failing passes therefore log one event and use up one request: events go 1, 2 while Pending goes
// 1, 0.
TEST_F(HttpClient, ThrowingListenerLeavesTheRestForTheNextUpdate) {
    client.AddEventListener(VIror::HttpClient::ResponseEvent,
                            VIror::EventCallback1([](EventContext*) { throw std::runtime_error("listener"); }));
    client.HttpGet(server.Url("/a"), 1, nullptr);
    client.HttpGet(server.Url("/b"), 2, nullptr);
    WaitAllDone();
    EXPECT_THROW(client.Update(), std::runtime_error);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(client.Pending(), 1u);
    EXPECT_THROW(client.Update(), std::runtime_error);
    EXPECT_EQ(client.Pending(), 0u);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].id, 2);
}

TEST_F(HttpClient, ClearDropsPendingRequestsWithoutEvents) {
    int calls = 0;
    client.HttpGet(server.Url("/a"), 1, [&](const std::string&, const engine::DownloadHandler*, const std::string&) {
        ++calls;
    });
    // The request has finished by now, so Update would deliver it if Clear did not remove it
    // first.
    WaitAllDone();
    client.Clear();
    client.Update();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.Pending(), 0u);
    // Listeners are gone too: a later request raises nothing.
    client.HttpGet(server.Url("/b"), 2, nullptr);
    WaitAllDone();
    client.Update();
    EXPECT_TRUE(events.empty());
}

// Update has to cope with its own list being emptied while it is delivering. The log stays empty
// as well, because Clear also removes the listeners before the event of the first request is due.
TEST_F(HttpClient, CallbackThatClearsTheClientStopsTheOtherDeliveries) {
    int second = 0;
    client.HttpGet(server.Url("/a"), 1, [&](const std::string&, const engine::DownloadHandler*, const std::string&) {
        client.Clear();
    });
    client.HttpGet(server.Url("/b"), 2, [&](const std::string&, const engine::DownloadHandler*, const std::string&) {
        ++second;
    });
    WaitAllDone();
    client.Update();
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(HttpClient, NetworkManagerDeliversAtItsFrameStepAndClearsOnDestroy) {
    // Shuts down whatever an earlier test left running, so Instance starts with a new manager.
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    engine::Debug::MarkMainThread();
    engine::Time::UseFixedStep(1.0f / 60.0f);
    auto http = VIror::NetworkManager::Instance()->GetHttpClient();
    ASSERT_TRUE(http);
    EXPECT_EQ(VIror::NetworkManager::Instance()->GetHttpClient(), http);
    std::string got;
    http->HttpGet(server.Url("/a"), 1, [&](const std::string&, const engine::DownloadHandler* d, const std::string&) {
        got = d->GetText();
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The callback fills got, so a non-empty string is the signal that a frame step has delivered
    // the request.
    while (got.empty() && std::chrono::steady_clock::now() < until) {
        engine::Engine::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, "alpha");
    int late = 0;
    http->AddEventListener(VIror::HttpClient::ResponseEvent, VIror::EventCallback1([&](EventContext*) { ++late; }));
    http->HttpGet(server.Url("/b"), 2, nullptr);
    engine::Engine::Shutdown();  // destroys the manager, which clears its client
    // The client can still be used through http after its manager is gone, which lets the test
    // show that the second request was dropped.
    http->Update();
    http->DispatchEvent(VIror::HttpClient::ResponseEvent);  // its listeners are gone too
    EXPECT_EQ(late, 0);
}

TEST_F(HttpClient, ScriptsSeeCallbackDataAndTheResultRecord) {
    engine::lua::LuaEnv lua;
    auto probe = std::make_shared<ProbeClient>();
    // Scripts get the client as its base type, while the test keeps the probe for AllDone.
    lua.SetGlobal("client", std::static_pointer_cast<VIror::HttpClient>(probe));
    lua.SetGlobal("URL", server.Url("/"));
    lua.DoString(R"(
        got = {}
        client:AddEventListener(VIror.HttpClient.ErrorEvent, function(ctx)
            got[#got + 1] = "error " .. ctx.data.id .. " " .. ctx.data.responseCode .. " " .. ctx.data.error
        end)
        client:AddEventListener(VIror.HttpClient.ResponseEvent, function(ctx)
            got[#got + 1] = "response " .. ctx.data.id .. " " .. ctx.data.downloadHandler.text
        end)
        client:HttpGet(URL .. "a", 5, function(url, handler, err)
            got[#got + 1] = "callback " .. handler.data .. " [" .. tostring(err) .. "]"
        end)
        client:HttpGet(URL .. "missing", 6)
    )");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!probe->AllDone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lua.DoString("client:Update()");
    // Deliveries follow the order of sending, although the error listener was added first. The
    // empty brackets show that a successful callback gets an empty error string: nil would print
    // as [nil].
    EXPECT_EQ(lua.Eval<std::string>("return table.concat(got, ',')"),
              "callback alpha [],response 5 alpha,error 6 404 HTTP/1.1 404 Not Found");
}
