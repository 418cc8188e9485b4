// ReplayWatch.cpp — the hooks of a watched replay and its pace.
#include "app/ReplayWatch.h"

#include <cstdio>

#include "headless/ReplayRun.h"
#include "replay/ClosingLine.h"

ReplayWatch::ReplayWatch(Replay::File file, const Screen& screen, AppHost& app, double from)
    : app_(app), pace_(from) {
    ReplayHost::Hooks hooks;
    hooks.onClock = [this](double seconds) { pace(seconds); };
    hooks.onMouse = [this](const MouseState& state) { app_.mouseMoved(state.where); };
    hooks.onCursor = [this](CursorKind kind, const Rect& pin) { app_.setCursor(kind, pin); };
    hooks.onBeep = [this] { app_.beep(); };
    hooks.onEnd = [this](const ReplayHost::Ending& ending) { end(ending, game_.load()); };
    host_ = std::make_shared<ReplayHost>(std::move(file), screen, std::move(hooks));
}

// The closing line, once: at the recording's end (game thread) or when the viewer stops
// (main thread, while the game thread may still be inside a call, so without the game's
// figures, which are still moving).
void ReplayWatch::end(const ReplayHost::Ending& ending, const Game* game) {
    if (ended_.exchange(true)) return;
    const Replay::Result result = Replay::resultOf(*host_, ending, ReplayRun::figuresOf(game));
    std::printf("%s\n", result.line().c_str());
    std::fflush(stdout);
    exitStatus_.store(ending.exitStatus());
    app_.quit();
}

void ReplayWatch::stop() {
    ReplayHost::Ending stopped;
    stopped.status = ReplayHost::Ending::Status::stopped;
    end(stopped, nullptr);
}

// Waits on the real clock until it has run as long since `from` as the recording has.
void ReplayWatch::pace(double seconds) {
    while (!pace_.due(seconds, app_.now())) app_.idle();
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
    case SDL_CONTROLLERAXISMOTION: // a game controller aims as the mouse does
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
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

std::optional<ReplayWatch::Control> ReplayWatch::controlFor(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return std::nullopt;
    if ((event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return std::nullopt;
    switch (event.key.keysym.sym) {
    case SDLK_SPACE:
        return Control::pause;
    case SDLK_PERIOD:
        return Control::step;
    case SDLK_UP:
        return Control::faster;
    case SDLK_DOWN:
        return Control::slower;
    case SDLK_RIGHT:
        return Control::forward;
    case SDLK_LEFT:
        return Control::back;
    default:
        return std::nullopt;
    }
}

std::optional<double> ReplayWatch::control(Control control) {
    const double now = app_.now();
    switch (control) {
    case Control::pause:
        pace_.pause(now);
        break;
    case Control::step:
        pace_.step();
        break;
    case Control::faster:
        pace_.faster(now);
        break;
    case Control::slower:
        pace_.slower(now);
        break;
    case Control::forward:
        pace_.forward();
        break;
    case Control::back:
        return pace_.backTarget();
    }
    return std::nullopt;
}

std::string ReplayWatch::title(const char* program) const {
    if (pace_.paused()) return std::string(program) + " (replay paused)";
    const double speed = pace_.speed();
    if (speed == 1) return program;
    return std::string(program) + (speed < 1    ? " (replay at 1/2x)"
                                   : speed == 2 ? " (replay at 2x)"
                                                : " (replay at 4x)");
}
