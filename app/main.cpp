// vihost: boots the engine, builds the first scene, runs frames and quits.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "VIror/Lua/ScriptReference.h"
#include "WindowSurface.h"
#include "XGame/Main.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessSurface.h"
#include "engine/render/Screen.h"

namespace {

// A frames value of -1 means that --frames was not given, since Parse refuses negative counts.
struct Options {
    int frames = -1;
    std::string platform = "Android";
    std::string package, persistent, input, capture;
    int captureEvery = 1;
    bool window = false;
    int screenW = 1280, screenH = 720;
};

// Being noreturn, this lets Parse call it in the middle of an expression and carry on as if the
// value were good. The exit code 2 is also what main returns for an input script that cannot be
// loaded.
[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "vihost: %s\n"
                 "usage: vihost [--frames N] [--platform NAME] [--package DIR] [--persistent DIR]\n"
                 "              [--screen WxH] [--input FILE] [--capture DIR [--capture-every N]]\n"
                 "              [--window]\n"
                 "       vihost --dump-api   (prints the scripting reference, docs/scripting.md)\n",
                 why);
    std::exit(2);
}

// Reads the options from left to right, so a repeated option keeps its last value. Bad input ends
// the process through Usage, and the caller gets only options that passed the checks here.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference and steps it onto the value, so the loop's own ++i then lands on
        // the next option. With "--frames 10 --window", i goes from 1 to 2 here and the loop moves
        // on to 3.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("missing value for " + a).c_str());
            return argv[++i];
        };
        if (a == "--frames") {
            o.frames = std::atoi(value().c_str());
            if (o.frames < 0) Usage("--frames takes a count of 0 or more");
        } else if (a == "--platform") {
            o.platform = value();
        } else if (a == "--package") {
            o.package = value();
        } else if (a == "--persistent") {
            o.persistent = value();
        } else if (a == "--input") {
            o.input = value();
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--capture") {
            o.capture = value();
            // An empty folder later means that no capture was asked for, so it cannot be accepted
            // as a value.
            if (o.capture.empty()) Usage("--capture takes a folder");
        } else if (a == "--capture-every") {
            o.captureEvery = std::atoi(value().c_str());
            // atoi gives 0 for text that is not a number, so this check refuses words as well as 0
            // and negatives.
            if (o.captureEvery < 1) Usage("--capture-every takes a count of 1 or more");
        } else if (a == "--screen") {
            std::string v = value();
            // Both numbers must be read: "1280x" fills only the width, sscanf returns 1 and the
            // value is refused.
            if (std::sscanf(v.c_str(), "%dx%d", &o.screenW, &o.screenH) != 2 || o.screenW <= 0 || o.screenH <= 0)
                Usage("--screen takes WxH, for example 1280x720");
        } else {
            Usage(("unknown option " + a).c_str());
        }
    }
    return o;
}

// The render step's surface is owned by the engine; the window is shared with the input.
struct WindowForward : engine::Surface {
    // Graphics takes sole ownership of its surface, so it gets this thin wrapper, while the window
    // itself stays alive as long as any shared pointer to it does.
    explicit WindowForward(std::shared_ptr<vihost::WindowSurface> w) : window(std::move(w)) {}
    void Present(const engine::Frame& frame, int frameNumber) override { window->Present(frame, frameNumber); }
    std::shared_ptr<vihost::WindowSurface> window;
};

}  // namespace

// Returns 0 after a run, 1 when the window cannot be opened and 2 for a bad input script. The
// setup order matters: platform, paths, time step and resolution come first, then input and
// surface, then the scene.
int main(int argc, char** argv) {
    using namespace engine;
    // Accepted only as the sole argument; next to others it reaches Parse, which refuses it as
    // unknown.
    if (argc == 2 && std::string(argv[1]) == "--dump-api") {
        std::fputs(VIror::ScriptReference().c_str(), stdout);
        return 0;
    }
    Options o = Parse(argc, argv);
    Debug::MarkMainThread();
    RuntimePlatform platform;
    // An unrecognised name is not an error: the run goes on as LinuxPlayer.
    if (!Application::ParsePlatform(o.platform, platform)) platform = RuntimePlatform::LinuxPlayer;
    Application::SetPlatform(platform);
    if (!o.package.empty()) Application::SetStreamingAssetsPath(o.package);
    if (!o.persistent.empty()) Application::SetPersistentDataPath(o.persistent);
    // A counted run passes a step of 1/60 second, so 600 frames stand for 10 seconds of engine
    // time. An open-ended run passes 0.
    Time::UseFixedStep(o.frames >= 0 ? 1.0f / 60.0f : 0.0f);
    // Must come before the window is made, because WindowSurface takes its size from Screen once,
    // in its constructor.
    Screen::SetResolution(o.screenW, o.screenH);

    // Input: replayed from the script when one is given; otherwise nothing is pressed.
    if (!o.input.empty()) {
        try {
            auto script = ScriptedInput::LoadFile(o.input);
            // Has to run before the move below, which leaves script empty.
            script->ApplyDevice();
            Input::SetSource(std::move(script));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vihost: %s\n", e.what());
            return 2;
        }
    }
    Engine::SetInputPhase([] { Input::Update(); });
    // Frames are drawn only where they go somewhere: to the window, and with --capture every Nth
    // frame becomes a PNG.
    std::shared_ptr<vihost::WindowSurface> window;
    if (o.window) {
        try {
            window = std::make_shared<vihost::WindowSurface>(o.capture, o.captureEvery);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vihost: %s\n", e.what());
            return 1;
        }
        Graphics::SetSurface(std::make_unique<WindowForward>(window));
        // With --input the script stays the source, and the window only shows frames.
        if (o.input.empty()) Input::SetSource(window);
    } else if (!o.capture.empty()) {
        Graphics::SetSurface(std::make_unique<HeadlessSurface>(o.capture, o.captureEvery));
    }

    Scene* first = Scene::Create("Main", "Assets/Scenes/Main.scene");
    Scene::SetActive(first);
    // The first scene: the main camera, and the one object carrying Main, which starts the game.
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag(Camera::MainCameraTag);
    camera->AddComponent<Camera>();
    GameObject::Create("Main")->AddComponent<VIror::Main>();

    int frames = Engine::Run(o.frames);
    Engine::Shutdown();
    // The surface and the input source let go of the window first, so that the reset below can
    // drop the last reference and run the destructor, which closes SDL, before main returns.
    Graphics::SetSurface(nullptr);
    Input::SetSource(nullptr);
    window.reset();
    std::printf("frames: %d\n", frames);
    return 0;
}
