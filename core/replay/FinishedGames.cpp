// FinishedGames.cpp — games seen to begin and end, and the names their players entered.
#include "replay/FinishedGames.h"

#include "game/Game.h"
#include "quickdraw/Utf8.h"

namespace {

// The entries of `after` that `before` does not hold, counting equal entries.
std::vector<HighScore> added(const HighScoreTable& before, const HighScoreTable& after) {
    std::array<bool, 10> matched{};
    std::vector<HighScore> fresh;
    for (const HighScore& a : after) {
        bool found = false;
        for (size_t i = 0; i < before.size() && !found; ++i)
            if (!matched[i] && before[i].score == a.score && before[i].name == a.name)
                matched[i] = found = true;
        if (!found) fresh.push_back(a);
    }
    return fresh;
}

// The order in which the game records its players' scores at the end of a game: the
// higher score first, player 2 first when they are equal.
std::vector<size_t> recordingOrder(const std::vector<FinishedGames::Player>& players) {
    if (players.size() == 1) return {0};
    if (players[1].score >= players[0].score) return {1, 0};
    return {0, 1};
}

} // namespace

void FinishedGames::look(const Game& game, int64_t tick) {
    const bool inGame = game.gInGame != 0;
    if (inGame_ && (!inGame || game.gScore1 < lastScore1_ || game.gScore2 < lastScore2_)) {
        // A game in which someone had cities left and that nobody ended was broken off.
        if (!inGame && game.gAbort == 0) end(game, tick);
        inGame_ = false;
    }
    if (inGame && !inGame_) begin(game, tick);
    lastScore1_ = game.gScore1;
    lastScore2_ = game.gScore2;
}

void FinishedGames::begin(const Game& game, int64_t tick) {
    inGame_ = true;
    startTick_ = tick;
    players_ = game.gTwoPlayers != 0 ? 2 : 1;
    tableAtStart_ = game.gScores;
}

// Each player whose score entered the table typed a name for it; the entry with that
// score is theirs. When two new entries have one score, the player asked last typed the
// game's last name.
void FinishedGames::end(const Game& game, int64_t tick) {
    Finished f;
    f.startTick = startTick_;
    f.endTick = tick;
    f.players.push_back(Player{game.gScore1, game.gWave1, std::nullopt});
    if (players_ == 2) f.players.push_back(Player{game.gScore2, game.gWave2, std::nullopt});

    std::vector<HighScore> fresh = added(tableAtStart_, game.gScores);
    const std::string lastName = Utf8::prefix(game.gLastName, nameCharactersKept);
    const std::vector<size_t> order = recordingOrder(f.players);
    bool askedLast = true;
    for (auto p = order.rbegin(); p != order.rend(); ++p) {
        Player& player = f.players[*p];
        auto pick = fresh.end();
        for (auto e = fresh.begin(); e != fresh.end(); ++e) {
            if (e->score != player.score) continue;
            if (pick == fresh.end() || (askedLast && e->name == lastName)) pick = e;
        }
        if (pick == fresh.end()) continue;
        player.name = pick->name;
        fresh.erase(pick);
        askedLast = false;
    }
    games_.push_back(std::move(f));
}
