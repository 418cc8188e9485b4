// ReplayWatch.h — a recording watched in the window: the game runs on a replay host at
// the recording's own pace (the part before `from` seconds at full speed), the cursor is
// drawn where the recorded mouse was, the alert sounds, and the player's own mouse and
// keys never reach the game. The end of the recording ends the program; either way one
// closing line goes to standard output.
//
//   ReplayWatch watch(ReplayRun::loadOrExit(path), screen, *appHost, from);
//   Toolbox tb(watch.host(), screen);
//   game thread:   try { Game(tb).run(); } catch (const ReplayWatch::JumpedBack&) {
//   watch.unwound(); } window thread: if (watch.takeUnwound()) { Toolbox again(watch.rewind(),
//   screen); ... }
//
// A jump back replays from power-on in the same process: the game on the old host unwinds
// at its next look at the clock, and a new game runs on a new replay host of the same
// recording, at full speed up to the jump's end; the window and the pace's speed and
// pause stay as they were.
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
    // Thrown on the game thread by the replay host's clock after a jump back: the game
    // unwinds, and its toolbox is used no more.
    struct JumpedBack {};

    // `screen` is the game's, cleared when the replay starts again.
    ReplayWatch(Replay::File file, Screen& screen, AppHost& app, double from);

    // The replay host the game runs on now.
    std::shared_ptr<ReplayHost> host() const { return host_; }
    // The game that plays the recording (game thread, before it runs), whose scores and
    // wave the closing line gives at the recording's end, as the headless replay's does.
    void watching(const Game& game) { game_.store(&game); }
    // The game thread, having caught JumpedBack: its game is gone.
    void unwound() { unwound_.store(true); }
    // The window's thread: true once after unwound(), when rewind() may start the replay
    // again.
    bool takeUnwound() { return unwound_.exchange(false); }
    // The replay from power-on: the screen as a new process has it, the cursor the
    // toolbox starts with, and a new replay host of the recording, for a new toolbox and
    // game; the pace runs at full speed to the jump's end.
    std::shared_ptr<ReplayHost> rewind();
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
    // Applies it. A jump back ends the game on the current host at its next look at the
    // clock (JumpedBack); another before rewind() goes ten seconds further back.
    void control(Control control);
    // The window's title while watching: the speed, or that the replay is paused.
    std::string title(const char* program) const;

private:
    std::shared_ptr<ReplayHost> makeHost();
    void pace(double seconds);
    void end(const ReplayHost::Ending& ending, const Game* game);

    const Replay::File file_; // what every start of the replay plays
    Screen& screen_;
    AppHost& app_;
    ReplayPace pace_;
    std::shared_ptr<ReplayHost> host_;
    std::atomic<int> exitStatus_{0};
    std::atomic<bool> ended_{false};
    std::atomic<const Game*> game_{nullptr};
    std::atomic<bool> jumpingBack_{false}; // until rewind(): the game must unwind
    double backTo_ = 0;                    // the window thread's: where the jump back lands
    std::atomic<bool> unwound_{false};
};
