// AppDelegate.cpp — start-up, the main loop and the keyboard commands.
#include "app/AppDelegate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>

#include "Version.h"
#include "app/Platform.h"
#include "headless/ReplayRun.h"
#include "host/AppIcon.h"
#include "quickdraw/Png.h"
#include "replay/Replay.h"
#include "toolbox/TickClock.h"

namespace {
constexpr const char* zoomKey = "Zoom";
// The world table's address, for a player who wants their runs sent there.
constexpr const char* scoreServerKey = "ScoreServer";
// The loop's two moments around each of the game's ticks: input is handed over shortly
// before the tick, and the picture is shown once the game has drawn the tick. A wave's
// tick takes a few milliseconds of wall time though little work: the game thread wakes
// up to 1 ms after the tick, and each look at an empty event queue waits 1 ms more.
// Measured with the latency benchmark: at 3 ms a third of the clicks missed their frame
// and waited one more; at 6 ms none did.
constexpr auto inputLead = std::chrono::microseconds(1500);
constexpr auto drawDelay = std::chrono::microseconds(6000);

// Five lines: who we are, then how to play. The system font has no en dash, so the
// range of volumes is written with a hyphen.
constexpr std::string_view credits[] = {
    Version::named,
    "Missile defence on a one-bit screen, for one or two players.",
    "",
    "Aim with the mouse and click to fire from the centre base.",
    "Space pauses, S turns the sound on or off, 0-7 set the volume.",
};

// The per-user data directory SDL names (and makes) for us: on Linux under
// $XDG_DATA_HOME or ~/.local/share. None when there is none to be had (HOME is a file, a
// read-only home...), after one line on standard error: the run then keeps its scores
// and settings in memory and records nothing, and the window's title says so.
std::optional<std::filesystem::path> userDataDirectory() {
    const std::optional<std::string> noHome = readyDataHome();
    char* path = noHome ? nullptr : SDL_GetPrefPath("", AppDelegate::title);
    if (path == nullptr) {
        std::fprintf(stderr,
                     "kiv-tesmarok: no data directory (%s): scores and settings are kept "
                     "for this run only, and it is not recorded\n",
                     noHome ? noHome->c_str() : SDL_GetError());
        return std::nullopt;
    }
    std::filesystem::path directory = pathFromUtf8(path);
    SDL_free(path);
    return directory;
}
} // namespace

AppDelegate::AppDelegate(GameMain gameMain_, ReplayOptions options_, DesktopAids aids_)
    : dataDirectory(userDataDirectory()),
      preferences(dataDirectory ? std::optional(*dataDirectory / "Preferences") : std::nullopt),
      host(std::make_shared<AppHost>(dataDirectory, preferences)), gameMain(std::move(gameMain_)),
      options(std::move(options_)), aids(std::move(aids_)) {}

int64_t AppDelegate::zoomToShow(std::optional<int64_t> stored, int64_t largest) {
    return stored == 1 || stored == 2 ? std::min(*stored, largest) : largest;
}

int64_t AppDelegate::zoomForDisplay(std::optional<SDL_Rect> usableArea) {
    if (!usableArea) return 2;
    return usableArea->w >= 1024 && usableArea->h >= 724 ? 2 : 1;
}

namespace {
// The program's icon on the window (the window manager's _NET_WM_ICON on X11), at 64
// pixels: the size software shows beside a window's title and in its switcher.
void showIcon(SDL_Window* window) {
    const AppIcon::Picture icon = *AppIcon::at(64);
    const int side = static_cast<int>(icon.tile * icon.scale);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return; // the window goes without
    for (int y = 0; y < side; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < side; ++x) {
            const AppIcon::Ink ink = icon.at(x / icon.scale, y / icon.scale);
            uint8_t* pixel = row + 4 * x;
            pixel[0] = pixel[1] = pixel[2] = ink == AppIcon::Ink::white ? 255 : 0;
            pixel[3] = ink == AppIcon::Ink::clear ? 0 : 255;
        }
    }
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
} // namespace

bool AppDelegate::visibleDriver(const char* driver, const char* asked) {
    const std::string_view name = driver != nullptr ? driver : "";
    if (name != "offscreen" && name != "dummy") return !name.empty();
    return asked != nullptr && name == asked;
}

namespace {
// Leaves out SDL's Wayland driver when it cannot connect (no XDG_RUNTIME_DIR and no
// absolute WAYLAND_DISPLAY): libwayland would say so on standard error itself, before
// the program's own one line about the display. A driver the player names is kept.
void skipUnreachableWayland() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (std::getenv("SDL_VIDEODRIVER") != nullptr || (runtime != nullptr && *runtime != 0) ||
        (wayland != nullptr && wayland[0] == '/'))
        return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (const std::string_view name = SDL_GetVideoDriver(i); name != "wayland") {
            if (!drivers.empty()) drivers += ',';
            drivers += name;
        }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}
} // namespace

void AppDelegate::run() {
    if (options.replay) replayFile = ReplayRun::loadOrExit(*options.replay);
    // Refused before the window opens: a recording asked for must not be lost.
    if (options.record) {
        recordInto = Recorder::openForRecord(pathFromUtf8(*options.record), options.overwrite);
        if (recordInto < 0) std::exit(1);
    }
    skipUnreachableWayland();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "kiv-tesmarok: no display to open the window on: %s\n",
                     SDL_GetError());
        exitWithoutWindow();
    }
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !visibleDriver(driver, std::getenv("SDL_VIDEODRIVER"))) {
        std::fprintf(stderr,
                     "kiv-tesmarok: no display to open the window on (SDL found only its "
                     "\"%s\" driver, which SDL_VIDEODRIVER=%s would choose)\n",
                     driver, driver);
        exitWithoutWindow();
    }
    startUp();
    loop();
    finish();
}

// The run recorded nothing: a --record file it made goes (one it may replace was not
// emptied yet), so that the same command works once there is a display.
void AppDelegate::exitWithoutWindow() {
    if (recordInto >= 0) {
        closeFile(recordInto);
        std::error_code ignored;
        if (!options.overwrite) std::filesystem::remove(*options.record, ignored);
    }
    std::exit(1);
}

void AppDelegate::startUp() {
    // The click that activates the window is also a click for the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const std::optional<int64_t> stored = preferences.integer(zoomKey);
    SDL_Rect usable{};
    const bool haveDisplay =
        SDL_GetNumVideoDisplays() > 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0;
    largestZoom = zoomForDisplay(haveDisplay ? std::optional(usable) : std::nullopt);
    const int64_t zoom = zoomToShow(stored, largestZoom);
    window = SDL_CreateWindow(dataDirectory ? title : titleWithoutData, SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, static_cast<int>(Screen::width * zoom),
                              static_cast<int>(Screen::height * zoom),
                              SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        std::fprintf(stderr, "kiv-tesmarok: %s\n", SDL_GetError());
        std::exit(1);
    }
    showIcon(window);
    // The toolbox counts its ticks from its making; the loop keeps time with them.
    tickOrigin = Clock::now();
    toolbox = std::make_unique<Toolbox>(gameHost(), screen);
    view = std::make_unique<ScreenView>(screen, *host, window);
    // Without a controller subsystem the keys still aim.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    aim = std::make_unique<AimInput>(*host);
    if (watch) view->drawCursorAlways();
    // A stored zoom the display cannot hold is shown smaller but stays stored.
    setZoom(zoom, zoom == stored || !(stored == 1 || stored == 2));
    // Shown only now: making the renderer may make the window anew (SDL does so to give
    // it OpenGL, and again when that fails), and the window first shown would then vanish.
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_StartTextInput();
    testAids = std::make_unique<TestAids>(aids, *host, toolbox->sound(), Clock::now());
    sound = std::make_unique<SoundPlayer>(toolbox->sound(), host->alertRequest(),
                                          SoundPlayer::Options{aids.audioLog, aids.tap},
                                          testAids->probe());
    startGame();
}

std::shared_ptr<MacHost> AppDelegate::gameHost() {
    if (replayFile) {
        watch = std::make_unique<ReplayWatch>(std::move(*replayFile), screen, *host, options.from);
        return watch->host();
    }
    DesktopRecording::Where where;
    if (options.record) where.record = pathFromUtf8(*options.record);
    where.recordInto = recordInto;
    where.dataDirectory = dataDirectory;
    where.scoreServer = options.scoreServer.value_or(preferences.text(scoreServerKey).value_or(""));
    recording = DesktopRecording::start(where, host, screen);
    if (!recording) return host;
    return recording->host();
}

// The game never returns; a jump back in a watched replay unwinds it, and the thread ends.
int AppDelegate::runGame(void* delegate) {
    auto* self = static_cast<AppDelegate*>(delegate);
    try {
        self->gameMain(*self->toolbox, [self](const Game& game) {
            if (self->watch) self->watch->watching(game);
        });
    } catch (const ReplayWatch::JumpedBack&) {
        self->watch->unwound();
    }
    return 0;
}

void AppDelegate::startGame() {
    SDL_Thread* thread = SDL_CreateThreadWithStackSize(runGame, title, gameStackBytes, this);
    if (thread == nullptr) {
        std::fprintf(stderr, "kiv-tesmarok: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_DetachThread(thread);
}

// One pass per tick of the game. While the picture moves, the events that came meanwhile
// are taken just before the tick, so that the game sees a click at once, and the refresh
// check and the timers run just after it, so that the tick's drawing is shown without
// waiting a frame; on a still picture one wakeup after the tick does both, which halves
// the idle cost. After a stall the pass goes to the next tick to come, never catching
// up. (SDL_WaitEventTimeout would wake the thread at once for events, but once an audio
// device is open SDL 2.26 turns it into a poll every millisecond, which costs more than
// the wait of input.)
void AppDelegate::loop() {
    bool moving = true;
    while (running) {
        const Clock::time_point tick = nextTick(Clock::now() + inputLead);
        if (moving) {
            std::this_thread::sleep_until(tick - inputLead);
            takeEvents();
        }
        std::this_thread::sleep_until(tick + drawDelay);
        if (!moving) takeEvents();
        if (aim->tick()) view->showCursor();
        moving = view->tick();
        if (moving) testAids->presented(view->shown());
        testAids->run(Clock::now(), *view);
        noteStoppedRecording();
        noteLockedDirectory();
        if (recording) recording->tick();
        if (watch && watch->takeUnwound()) replayAgain();
    }
}

void AppDelegate::takeEvents() {
    SDL_Event event;
    while (running && SDL_PollEvent(&event)) dispatch(event);
}

AppDelegate::Clock::time_point AppDelegate::nextTick(Clock::time_point after) const {
    return tickAfter(tickOrigin, after);
}

AppDelegate::Clock::time_point AppDelegate::tickAfter(Clock::time_point origin,
                                                      Clock::time_point after) {
    const auto startOf = [origin](int64_t tick) {
        return origin + std::chrono::ceil<Clock::duration>(
                            std::chrono::duration<double>(TickClock::startOf(tick)));
    };
    if (after <= origin) return origin;
    int64_t tick = TickClock::ticksIn(std::chrono::duration<double>(after - origin).count());
    while (startOf(tick) < after) ++tick; // past the moment's own tick, if rounding left it
    return startOf(tick);
}

// While a replay is watched, the player's input is the program's only: its commands,
// and Esc or q to stop.
void AppDelegate::dispatch(const SDL_Event& event) {
    testAids->pressed(event);
    if (event.type == SDL_WINDOWEVENT) awayOrBack(event.window.event);
    if (event.type == SDL_QUIT)
        running = false;
    else if (event.type == SDL_KEYDOWN && command(event.key))
        view->commandTaken();
    else if (!watch || !ReplayWatch::isPlayerInput(event)) {
        if (aim->handle(event)) view->showCursor();
        view->handle(event);
    } else if (view->closesAbout(event)) // the click or Esc that closes About goes no further
        return;
    else if (const auto control = ReplayWatch::controlFor(event))
        watchControl(*control);
    else
        running = running && !ReplayWatch::endsReplay(event);
}

void AppDelegate::watchControl(ReplayWatch::Control control) {
    watch->control(control);
    SDL_SetWindowTitle(window, watch->title(title).c_str());
}

// The window, the view, the sound device and the viewer's pace stay; the game and its
// toolbox start from power-on, as in a new process, and run at full speed to the jump's
// end.
void AppDelegate::replayAgain() {
    replayedBefore.push_back(std::move(toolbox));
    toolbox = std::make_unique<Toolbox>(watch->rewind(), screen);
    sound->play(toolbox->sound());
    startGame();
}

// A minimised window: the player is not there, so the game and its sound stop where
// they are until the window is back.
void AppDelegate::awayOrBack(uint8_t windowEvent) {
    const bool away =
        windowEvent == SDL_WINDOWEVENT_MINIMIZED || windowEvent == SDL_WINDOWEVENT_HIDDEN;
    const bool back = windowEvent == SDL_WINDOWEVENT_RESTORED ||
                      windowEvent == SDL_WINDOWEVENT_SHOWN ||
                      windowEvent == SDL_WINDOWEVENT_MAXIMIZED;
    if (!away && !back) return;
    host->setAway(away);
    if (sound) sound->pause(away);
}

// The game thread may be anywhere in the game: nothing it uses is destroyed, and the
// process ends without running destructors.
void AppDelegate::finish() {
    DirectoryLock::stopWaiting(); // the settings are written with the lock or without it
    sound.reset();                // closes the audio device and completes any recording
    if (watch) watch->stop();
    if (recording) {
        if (recording->sends()) SDL_HideWindow(window); // the run is sent with the window gone
        recording->finish();
    }
    preferences.flush();
    SDL_Quit();
    std::fflush(nullptr);
    std::_Exit(watch ? watch->exitStatus() : 0);
}

bool AppDelegate::command(const SDL_KeyboardEvent& key) {
    const SDL_Keycode symbol = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if ((key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0) {
        if (key.repeat != 0) return true;
        if (symbol == SDLK_q) running = false;
        if (symbol == SDLK_h || symbol == SDLK_m) SDL_MinimizeWindow(window);
        // By position, so that layouts with shifted digits still have them.
        if (key.keysym.scancode == SDL_SCANCODE_1) setZoom(1, true);
        if (key.keysym.scancode == SDL_SCANCODE_2 && largestZoom >= 2) setZoom(2, true);
        return true;
    }
    const bool fullscreenKey =
        symbol == SDLK_F11 || (alt && (symbol == SDLK_RETURN || symbol == SDLK_KP_ENTER));
    if (!fullscreenKey && symbol != SDLK_F1 && symbol != SDLK_F12) return false;
    if (key.repeat != 0) return true;
    if (fullscreenKey) toggleFullscreen();
    if (symbol == SDLK_F1) about();
    if (symbol == SDLK_F12) saveScreenshot();
    return true;
}

void AppDelegate::setZoom(int64_t n, bool remember) {
    // In fullscreen SDL keeps the size for the return to the window.
    SDL_SetWindowSize(window, static_cast<int>(Screen::width * n),
                      static_cast<int>(Screen::height * n));
    view->invalidate();
    // A replay leaves the player's settings be.
    if (remember && !watch) preferences.setInteger(zoomKey, n);
}

void AppDelegate::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    view->invalidate();
}

// Drawn by the view over the picture: a system message box would be modal and stop this
// loop (the picture, the input and the capture timer) while it is open.
void AppDelegate::about() { view->showAbout(credits); }

// The frame buffer as shown, without the cursor, beside the score file. While recording,
// the picture is the one at the game's next host call, so that the recording's mark
// replays to the same picture; the recorder's writer saves it.
void AppDelegate::saveScreenshot() {
    const int64_t scale = view->pixelScale();
    if (recording) {
        recording->host()->requestScreenshot(
            [this, scale](const Screen::Bits& bits) { writeScreenshot(bits, scale); }, scale);
        return;
    }
    Screen::Bits bits;
    screen.snapshot(bits);
    writeScreenshot(bits, scale);
}

void AppDelegate::writeScreenshot(const Screen::Bits& bits, int64_t scale) {
    if (!dataDirectory) {
        std::printf("screenshot: not saved, as there is no data directory\n");
        std::fflush(stdout);
        return;
    }
    std::filesystem::path path;
    std::error_code error;
    for (int64_t n = 1;; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "screenshot-%03lld.png", static_cast<long long>(n));
        path = *host->pathFor(name);
        if (!std::filesystem::exists(path, error)) break;
    }
    const std::vector<uint8_t> png = pngBytes(bits, scale);
    std::string whyNot = "the picture could not be encoded";
    if (!png.empty() && writeFileAtomically(path, png, &whyNot)) {
        std::printf("screenshot: %s\n", utf8Of(path).c_str());
    } else {
        std::printf("screenshot: could not write %s\n", utf8Of(path).c_str());
        reportFileFailure(path, "written", whyNot);
    }
    std::fflush(stdout);
}

void AppDelegate::noteLockedDirectory() {
    if (titleSaysLocked || !DirectoryLock::lockedByAnother()) return;
    titleSaysLocked = true;
    SDL_SetWindowTitle(window, titleLocked);
}

// The title says once that the recording stopped, when a write of it failed.
void AppDelegate::noteStoppedRecording() {
    if (!recording || !recording->stopped() || titleSaysStopped) return;
    titleSaysStopped = true;
    SDL_SetWindowTitle(window, Recorder::stoppedTitle);
}
