#pragma once
// The entry of the game: one component on an object of the first scene. At its creation it turns
// logging on and sets up the asset system with the game's provider; in the first frame in which
// every provider is ready it starts the Lua host, once; after the start it attaches the quit
// handlers, which run the scripts' C_ExitMain() and dispose of the VM. Main thread.
#include <string>

#include "engine/core/Behaviour.h"

namespace VIror {

class Main : public engine::Behaviour {
public:
    // Bundles the browser build loads before the start, in this order.
    static constexpr const char* PreloadBundles[] = {"launch/script", "script/game", "script/server", "script/other",
                                                     "script/tool",   "launch/data", "data/config/config"};
    static constexpr int PreloadCount = 7;

    const char* GetTypeName() const override { return "Main"; }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The engine's application-quitting handler: logs "Quitting the Player", runs C_ExitMain() and
    // disposes of the VM.
    static void Quit();
    // The engine's quit-request handler: quitting is never refused.
    static bool WantsToQuit();

    // Set the first time every provider answered ready; the start is attempted once.
    bool bInitAsseted = false;
    // Browser build: preloads still outstanding.
    int preloadLeft = 0;

private:
    void InitAssetsLoadMgr();
    void StartGame();
    void _StartGame();
};

}  // namespace VIror
