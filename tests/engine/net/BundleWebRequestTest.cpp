/*
 * Downloads three paths from a local HTTP server and asks each finished request for its asset
 * bundle twice. The rows separate a good bundle, a successful download that is no bundle, and a
 * failed download. The request may try to build the bundle only once, so the second call must
 * return the same pointer and add no further log entry.
 */
#include "engine/net/BundleWebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/BundleWriter.h"
#include "common/LoopbackHttpServer.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/LogCapture.h"

using engine::BundleWebRequest;

namespace {
// Polls once a millisecond for up to 20 seconds. The state is read again at the end, so a request
// that finishes right at the deadline still counts.
bool WaitDone(const BundleWebRequest& r) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r.IsDone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return r.IsDone();
}
}  // namespace

TEST(BundleWebRequest, MakesTheBundleFromTheDownloadOnceAndRefusesWhatIsNoBundle) {
    testing_support::LoopbackHttpServer server;
    server.ServeFile("/b/ui", testing_support::WriteBundle("ui", {{"Assets/a.txt", "alpha"}}));
    server.ServeFile("/b/junk", "not a bundle at all");
    struct Case {
        const char* path;
        bool httpError, bundle;
        size_t errors;  // logged while the bundle is asked for twice
    };
    // The junk file arrives with a good status, so only building the bundle fails, and that logs
    // one error. The missing path already fails at the HTTP level, so asking for its bundle logs
    // nothing.
    for (const Case c : {Case{"/b/ui", false, true, 0}, Case{"/b/junk", false, false, 1},
                         Case{"/b/missing", true, false, 0}}) {
        SCOPED_TRACE(c.path);
        auto request = BundleWebRequest::GetAssetBundle(server.Url(c.path));
        EXPECT_EQ(request->GetAssetBundle(), nullptr);  // not sent: nothing yet, and no attempt spent
        request->SendWebRequest();
        ASSERT_TRUE(WaitDone(*request));
        EXPECT_EQ(request->IsHttpError(), c.httpError);
        EXPECT_EQ(request->GetError().empty(), !c.httpError);
        // Started after the transfer, so only what the two GetAssetBundle calls log is counted.
        engine::LogCapture capture;
        engine::AssetBundle* bundle = request->GetAssetBundle();
        EXPECT_EQ(request->GetAssetBundle(), bundle);  // the same bundle, or one refusal only
        EXPECT_EQ(bundle != nullptr, c.bundle);
        EXPECT_EQ(capture.Count(engine::LogType::Error), c.errors);
        if (bundle) {
            EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("Assets/a.txt")->GetText(), "alpha");
            // The text is read before this, and the bundle pointer is not used again afterwards.
            bundle->Unload(true);
            EXPECT_EQ(request->GetAssetBundle(), nullptr);  // unloaded: the request does not make it again
        }
    }
}
