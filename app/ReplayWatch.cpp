// ReplayWatch.cpp — the hooks of a watched replay and its pace.
#include "ReplayWatch.h"

#include <cstdio>

#include "replay/ClosingLine.h"

ReplayWatch::ReplayWatch(Replay::File file, const Screen& screen, AppHost& app, double from)
    : app_(app), from_(from) {
    ReplayHost::Hooks hooks;
    hooks.onClock = [this](double seconds) { pace(seconds); };
    hooks.onMouse = [this](const MouseState& state) { app_.mouseMoved(state.where); };
    hooks.onCursor = [this](CursorKind kind, const Rect& pin) { app_.setCursor(kind, pin); };
    hooks.onBeep = [this] { app_.beep(); };
    hooks.onEnd = [this](const ReplayHost::Ending& ending) { end(ending); };
    host_ = std::make_shared<ReplayHost>(std::move(file), screen, std::move(hooks));
}

// The closing line, once: at the recording's end (game thread) or when the viewer stops
// (main thread, while the game thread may still be inside a call).
void ReplayWatch::end(const ReplayHost::Ending& ending) {
    if (ended_.exchange(true)) return;
    const Replay::Result result = Replay::resultOf(*host_, nullptr, ending);
    std::printf("%s\n", result.line().c_str());
    std::fflush(stdout);
    exitStatus_.store(ending.exitStatus());
    app_.quit();
}

void ReplayWatch::stop() {
    ReplayHost::Ending stopped;
    stopped.status = ReplayHost::Ending::Status::stopped;
    end(stopped);
}

// Waits on the real clock until it has run as long since `from` as the recording has.
void ReplayWatch::pace(double seconds) {
    if (seconds < from_) return;
    if (!paceStart_) paceStart_ = app_.now();
    while (app_.now() - *paceStart_ < seconds - from_) app_.idle();
}

bool ReplayWatch::isPlayerInput(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        return true;
    default:
        return false;
    }
}

bool ReplayWatch::endsReplay(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return false;
    if ((event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
    return event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_q;
}
