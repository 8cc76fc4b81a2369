/*
 * Shows finished frames in an SDL2 window and turns the mouse events of that window into engine
 * input. The constructor builds a chain of window, renderer and streaming texture at the screen
 * size of that moment, and the rest relies on that chain being complete. Present uploads a frame,
 * optionally saves what was rendered, swaps it onto the screen and then waits out the frame time.
 * Poll drains the SDL event queue and uses the stored height and button state to make its calls on
 * the input state.
 */
#include "WindowSurface.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/render/Screen.h"

namespace vihost {

struct WindowSurface::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::string folder;
    int every = 1;
    bool pressed = false;
    Uint32 lastPresent = 0;
    engine::Frame readBack;
};

WindowSurface::WindowSurface(std::string captureFolder, int captureEvery) : m(std::make_unique<Impl>()) {
    m->folder = std::move(captureFolder);
    // Present takes the frame number modulo this value, so it must not be 0.
    m->every = std::max(captureEvery, 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    m->width = std::max(engine::Screen::GetWidth(), 1);
    m->height = std::max(engine::Screen::GetHeight(), 1);
    m->window = SDL_CreateWindow("vihost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m->width, m->height, SDL_WINDOW_SHOWN);
    if (m->window) m->renderer = SDL_CreateRenderer(m->window, -1, 0);
    if (m->renderer)
        m->texture = SDL_CreateTexture(m->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, m->width, m->height);
    // Each step runs only if the one before it worked, so a null texture covers a failure of any
    // of the three. The destructor does not run when a constructor throws, hence the cleanup here.
    // The error text is copied first because the SDL calls below could replace it.
    if (!m->texture) {
        const std::string why = SDL_GetError();
        if (m->renderer) SDL_DestroyRenderer(m->renderer);
        if (m->window) SDL_DestroyWindow(m->window);
        SDL_Quit();
        throw std::runtime_error("cannot open a window: " + why);
    }
}

WindowSurface::~WindowSurface() {
    SDL_DestroyTexture(m->texture);
    SDL_DestroyRenderer(m->renderer);
    SDL_DestroyWindow(m->window);
    SDL_Quit();
}

void WindowSurface::Present(const engine::Frame& frame, int frameNumber) {
    // A frame of another size is dropped whole, with no capture and no delay.
    if (frame.width != m->width || frame.height != m->height) return;  // the window keeps its size
    SDL_UpdateTexture(m->texture, nullptr, frame.rgba.data(), frame.width * 4);
    SDL_RenderClear(m->renderer);
    SDL_RenderCopy(m->renderer, m->texture, nullptr, nullptr);
    if (!m->folder.empty() && frameNumber % m->every == 0) {
        m->readBack.Resize(m->width, m->height);
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.png", frameNumber);
        // The pixels must be read before SDL_RenderPresent, after which the back buffer's contents
        // are undefined.
        if (SDL_RenderReadPixels(m->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, m->readBack.rgba.data(), m->width * 4) != 0 ||
            !m->readBack.WritePng(m->folder + name))
            engine::Debug::LogError("capture: could not write " + m->folder + name);
    }
    SDL_RenderPresent(m->renderer);
    // About 60 frames a second on the real clock.
    const Uint32 now = SDL_GetTicks();
    // Tops the frame up to 16 ms: if 5 ms have passed since the last present, it sleeps 11.
    if (now - m->lastPresent < 16) SDL_Delay(16 - (now - m->lastPresent));
    m->lastPresent = SDL_GetTicks();
}

void WindowSurface::Poll(int, engine::InputState& state) {
    const bool touch = engine::Input::GetTouchSupported();
    // SDL counts y down from the top edge and the engine up from the bottom: in a window 720 high,
    // y 20 becomes 700.
    auto at = [&](int x, int y) { return engine::Vector2(static_cast<float>(x), static_cast<float>(m->height - y)); };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: engine::Application::Quit(); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                m->pressed = true;
                if (touch) state.Press(0, at(e.button.x, e.button.y));
                else state.MouseDown(0, at(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press seen here.
                if (e.button.button != SDL_BUTTON_LEFT || !m->pressed) break;
                m->pressed = false;
                if (touch) state.Release(0, at(e.button.x, e.button.y));
                else state.MouseUp(0, at(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (touch && m->pressed) state.Move(0, at(e.motion.x, e.motion.y));
                else if (!touch) state.MouseMove(at(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL: state.AddScroll(static_cast<float>(e.wheel.y)); break;
            default: break;
        }
    }
}

}  // namespace vihost
