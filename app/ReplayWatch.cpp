// ReplayWatch.cpp — the hooks of a watched replay and its pace.
#include "app/ReplayWatch.h"

#include <algorithm>
#include <cstdio>

#include "headless/ReplayRun.h"
#include "replay/ClosingLine.h"

ReplayWatch::ReplayWatch(Replay::File file, Screen& screen, AppHost& app, double from)
    : file_(std::move(file)), screen_(screen), app_(app), pace_(from), host_(makeHost()) {}

std::shared_ptr<ReplayHost> ReplayWatch::makeHost() {
    ReplayHost::Hooks hooks;
    hooks.onClock = [this](double seconds) { pace(seconds); };
    hooks.onMouse = [this](const MouseState& state) { app_.mouseMoved(state.where); };
    hooks.onCursor = [this](CursorKind kind, const Rect& pin) { app_.setCursor(kind, pin); };
    hooks.onBeep = [this] { app_.beep(); };
    hooks.onEnd = [this](const ReplayHost::Ending& ending) { end(ending, game_.load()); };
    return std::make_shared<ReplayHost>(file_, screen_, std::move(hooks));
}

// The screen's checks in the recording hold only for a game that starts on the screen
// of a new process, all zero.
std::shared_ptr<ReplayHost> ReplayWatch::rewind() {
    screen_.draw([](Screen::Bits& bits) { bits.fill(0); });
    app_.setCursor(CursorKind::arrow, wholeScreenPin);
    pace_.startAgain(backTo_);
    game_.store(nullptr); // until the new game is made
    host_ = makeHost();
    jumpingBack_.store(false);
    return host_;
}

// The closing line, once: at the recording's end (game thread) or when the viewer stops
// (main thread, while the game thread may still be inside a call, so without the game's
// figures, which are still moving).
void ReplayWatch::end(const ReplayHost::Ending& ending, const Game* game) {
    if (ended_.exchange(true)) return;
    const Replay::Result result = Replay::resultOf(*host_, ending, ReplayRun::figuresOf(game));
    if (auto note = result.damageNote()) std::fprintf(stderr, "kiv-tesmarok: %s\n", note->c_str());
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

// Waits on the real clock until it has run as long since `from` as the recording has;
// after a jump back, the game goes no further.
void ReplayWatch::pace(double seconds) {
    for (;;) {
        if (jumpingBack_.load()) throw JumpedBack{};
        if (pace_.due(seconds, app_.now())) return;
        app_.idle();
    }
}

// Window events are left out on purpose: the view still needs them to redraw while the player's
// input is held back.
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
    // Ctrl, Alt and the GUI key rule the key out, so that a shortcut such as Ctrl-Q is not taken
    // here. Shift and Caps Lock are not in the mask and do not matter.
    if ((event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return false;
    return event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_q;
}

// Gives nothing for a key that is no control or comes with Ctrl, Alt or the GUI key. Key repeats
// are not filtered, so a held arrow gives its control again and again.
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

void ReplayWatch::control(Control control) {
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
        backTo_ = jumpingBack_.load() ? std::max(0.0, backTo_ - ReplayPace::jumpSeconds)
                                      : pace_.backTarget();
        jumpingBack_.store(true);
        break;
    }
}

// Pause is looked at first and hides the speed. The exact comparisons work because 1/2, 1, 2 and 4
// are exact as doubles; a new speed step would need its own text here, or it would be shown as 4x
// or 1/2x.
std::string ReplayWatch::title(const char* program) const {
    if (pace_.paused()) return std::string(program) + " (replay paused)";
    const double speed = pace_.speed();
    if (speed == 1) return program;
    return std::string(program) + (speed < 1    ? " (replay at 1/2x)"
                                   : speed == 2 ? " (replay at 2x)"
                                                : " (replay at 4x)");
}
