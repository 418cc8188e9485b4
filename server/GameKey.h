// GameKey.h — what a game is, whoever sends it and however its file is framed: the
// generator's state and the answers the game got, tick by tick, from the game's first
// tick to its last, as the replay decoded them (ticks counted from the game's start, the
// clock as its tick, not its bits). A client that changes the run's start time, a bit of
// the first clock reading, the blocks or the header changes nothing the game got, and so
// not the key; a client that changes what the game got plays another game (or none).
//
// GameKeyHost stands between the replay and the toolbox and takes note of every answer;
// it also counts the calls of each tick, for the verifier's bound on them.
//
//   auto keys = std::make_shared<GameKeyHost>(replay, capacityTicks);
//   Toolbox tb(keys, screen);  keys->watch(tb);  ...
//   keys->key(game.startTick, game.endTick)    // 64 hex digits
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/MacHost.h"

class ReplayHost;
class Toolbox;

class GameKeyHost : public MacHost {
public:
    // Keeps the notes of the last `capacity` ticks: the longest game a key is asked for
    // (its memory grows with the recording's ticks up to that).
    GameKeyHost(std::shared_ptr<ReplayHost> replay, int64_t capacity);

    // Sets up the digest's library, which may read its configuration: before a sandbox.
    static void prepare();
    // The toolbox whose generator is noted at each tick.
    void watch(const Toolbox& toolbox) { toolbox_ = &toolbox; }
    // SHA-256 over the notes of the ticks first..last (the game's), in hex.
    std::string key(int64_t first, int64_t last) const;
    // Calls the game has made since the tick last moved on.
    int64_t callsThisTick() const { return callsThisTick_; }

    double now() override;
    void idle() override {}
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override {}
    MouseState mouse() override;
    bool takeClick() override;
    void setCursor(CursorKind kind, const Rect& pin) override;
    int64_t soundVolume() override;
    void setSoundVolume(int64_t) override {}
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void beep() override {}
    void quit() override;

private:
    void note(uint64_t value); // an answer's value
    void call(uint64_t kind);  // a call of that kind, counted
    void closeTick();
    uint64_t& noteOf(int64_t tick);

    std::shared_ptr<ReplayHost> replay_;
    const Toolbox* toolbox_ = nullptr;
    size_t capacity_;
    std::vector<uint64_t> notes_; // per tick, at tick % capacity_, grown as ticks come
    int64_t tick_ = -1;           // the tick being noted; -1 before the first clock reading
    uint64_t note_ = 0;
    int64_t callsThisTick_ = 0;
};
