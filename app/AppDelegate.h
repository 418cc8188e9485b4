// AppDelegate.h — the desktop program: SDL, the window with its screen view, the host
// bridge, the sound output, the toolbox and the game on a thread of its own, the main
// loop with its 60 Hz refresh and the program's keyboard commands (SDL has no menu bar);
// the aids for tests and benchmarks the environment asks for are TestAids'.
//
//   auto* delegate = new AppDelegate([](Toolbox& tb) { std::make_unique<Game>(tb)->run(); });
//   delegate->run(); // ends the process with status 0 when the program quits
//
// Everything it makes lives until the process ends: the game thread may still be inside
// the toolbox when the program quits, so nothing it uses is ever destroyed.
#pragma once

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AimInput.h"
#include "app/AppHost.h"
#include "app/DesktopRecording.h"
#include "app/Preferences.h"
#include "app/ProgramEntry.h"
#include "app/ReplayWatch.h"
#include "app/ScreenView.h"
#include "app/SoundPlayer.h"
#include "app/TestAids.h"
#include "quickdraw/Screen.h"
#include "toolbox/Toolbox.h"

class AppDelegate {
public:
    // What the game thread runs on the toolbox, telling `made` of the game before it runs
    // it (a watched replay's closing line gives its scores); the game's run() never returns.
    using GameMade = std::function<void(const Game&)>;
    using GameMain = std::function<void(Toolbox&, const GameMade& made)>;

    static constexpr const char* title = "Kiv Tesmarok";
    // The title when no data directory can be used.
    static constexpr const char* titleWithoutData = "Kiv Tesmarok (scores not kept)";
    // A lock of the data directory kept by another program, which the run goes without.
    static constexpr const char* titleLocked =
        "Kiv Tesmarok (the data directory is locked by another program)";
    static constexpr size_t gameStackBytes = 8 * 1024 * 1024;

    // Without --record or --replay in `options`, the run is recorded into Replays/; `aids`
    // are what the environment asks for (Environment.h).
    explicit AppDelegate(GameMain gameMain, ReplayOptions options = {}, DesktopAids aids = {});
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Starts up, runs the main loop until the program quits, closes the audio device and
    // ends the process with status 0.
    [[noreturn]] void run();

    // The zoom for a first start: 2 when the display's usable area holds the window at
    // twice the size with room for a title bar (1024 x 724), else 1; 2 with no display.
    static int64_t zoomForDisplay(std::optional<SDL_Rect> usableArea);
    // Whether SDL's chosen video driver shows a window someone can see: its offscreen and
    // dummy drivers, which SDL falls back to without a display, only when SDL_VIDEODRIVER
    // (`asked`, may be null) names them.
    static bool visibleDriver(const char* driver, const char* asked);
    // The zoom to show: the stored one (1 or 2) if the display holds it, else the largest
    // it holds.
    static int64_t zoomToShow(std::optional<int64_t> stored, int64_t largest);

    using Clock = std::chrono::steady_clock;
    // The first start of a tick (TickClock's, from origin) at or after `after`, rounded
    // up to the clock's resolution.
    static Clock::time_point tickAfter(Clock::time_point origin, Clock::time_point after);

private:
    Clock::time_point nextTick(Clock::time_point after) const;

    // Ends the program before a window was opened (status 1).
    [[noreturn]] void exitWithoutWindow();
    void startUp();
    // The host the game runs on: the recording host, or the replay host when watching.
    std::shared_ptr<MacHost> gameHost();
    void startGame();
    static int runGame(void* delegate); // the game thread
    void loop();
    void takeEvents();
    void dispatch(const SDL_Event& event);
    // The window minimised or hidden (the game stops), or back (it goes on).
    void awayOrBack(uint8_t windowEvent);
    [[noreturn]] void finish();
    // The program's own keys, which never reach the game; true when the key was one.
    bool command(const SDL_KeyboardEvent& key);
    // Shows zoom n; stores it when `remember` is set.
    void setZoom(int64_t n, bool remember);
    void toggleFullscreen();
    void about();
    void noteStoppedRecording();
    // The title says once that another program keeps the data directory's lock.
    void noteLockedDirectory();
    // A viewer's key while a replay is watched.
    void watchControl(ReplayWatch::Control control);
    // After a jump back: the replay from power-on on a new toolbox and game thread.
    void replayAgain();
    void saveScreenshot();
    void writeScreenshot(const Screen::Bits& bits, int64_t scale);

    const std::optional<std::filesystem::path> dataDirectory; // none: files in memory
    Preferences preferences;
    std::shared_ptr<AppHost> host;
    Screen screen;
    std::unique_ptr<Toolbox> toolbox;
    // The toolboxes of the replays a jump back ended: kept, as everything here is, since
    // the latency probe may still look at their sound.
    std::vector<std::unique_ptr<Toolbox>> replayedBefore;
    GameMain gameMain;
    const ReplayOptions options;
    std::optional<Replay::File> replayFile;      // --replay, read before the window opens
    int recordInto = -1;                         // --record's file, opened before the window
    std::unique_ptr<DesktopRecording> recording; // none when watching or not recorded
    std::unique_ptr<ReplayWatch> watch;
    SDL_Window* window = nullptr;
    std::unique_ptr<ScreenView> view;
    std::unique_ptr<AimInput> aim; // the arrow keys, F and game controllers
    std::unique_ptr<SoundPlayer> sound;
    bool running = true;
    Clock::time_point tickOrigin; // where the toolbox's tick 0 began
    const DesktopAids aids;
    std::unique_ptr<TestAids> testAids;
    bool titleSaysStopped = false; // the recording stopped, and the title says so
    bool titleSaysLocked = false;  // a lock is kept by another program, and the title says so
    int64_t largestZoom = 2;       // what the display holds
};
