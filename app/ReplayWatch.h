// ReplayWatch.h — a recording watched in the window: the game runs on a replay host at
// the recording's own pace (the part before `from` seconds at full speed), the cursor is
// drawn where the recorded mouse was, the alert sounds, and the player's own mouse and
// keys never reach the game. The end of the recording ends the program; either way one
// closing line goes to standard output.
//
//   ReplayWatch watch(ReplayRun::loadOrExit(path), screen, *appHost, from);
//   Toolbox tb(watch.host(), screen);
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "app/AppHost.h"
#include "host/ReplayPace.h"
#include "replay/ReplayHost.h"

class Game;

class ReplayWatch {
public:
    ReplayWatch(Replay::File file, const Screen& screen, AppHost& app, double from);

    std::shared_ptr<ReplayHost> host() const { return host_; }
    // The game that plays the recording (game thread, before it runs), whose scores and
    // wave the closing line gives at the recording's end, as the headless replay's does.
    void watching(const Game& game) { game_.store(&game); }
    // The process's exit status once the replay has ended: 0, or 3 for a lost sync.
    int exitStatus() const { return exitStatus_.load(); }
    // The viewer stopped the replay before its end: "status=stopped".
    void stop();

    // The window's mouse, key and text input and a game controller's moves and buttons,
    // which belong to the player, not the game.
    static bool isPlayerInput(const SDL_Event& event);
    // Esc or q, without modifiers: the player ends the replay.
    static bool endsReplay(const SDL_Event& event);

    // The viewer's keys: Space pauses, "." steps a tick while paused, Up and Down play
    // faster and slower (½× to 4×), Right and Left jump ten seconds on and back.
    enum class Control { pause, step, faster, slower, forward, back };
    static std::optional<Control> controlFor(const SDL_Event& event);
    // Applies it; for a jump back, the second the replay must start again from (it is
    // replayed from power-on, at full speed up to there).
    std::optional<double> control(Control control);
    // The window's title while watching: the speed, or that the replay is paused.
    std::string title(const char* program) const;

private:
    void pace(double seconds);
    void end(const ReplayHost::Ending& ending, const Game* game);

    AppHost& app_;
    ReplayPace pace_;
    std::shared_ptr<ReplayHost> host_;
    std::atomic<int> exitStatus_{0};
    std::atomic<bool> ended_{false};
    std::atomic<const Game*> game_{nullptr};
};
