// FinishedGames.cpp — games seen to begin and end, and the names their players entered.
#include "game/FinishedGames.h"

#include "game/ScoreFile.h"
#include "quickdraw/Utf8.h"

namespace {

// The order in which the game records its players' scores at the end of a game: the
// higher score first, player 2 first when they are equal.
std::vector<size_t> recordingOrder(const std::vector<FinishedGames::Player>& players) {
    if (players.size() == 1) return {0};
    if (players[1].score >= players[0].score) return {1, 0};
    return {0, 1};
}

} // namespace

void FinishedGames::look(const Standing& game, int64_t tick) {
    if (inGame_ && (!game.inGame || game.score1 < lastScore1_ || game.score2 < lastScore2_)) {
        // A game in which someone had cities left and that nobody ended was broken off.
        if (!game.inGame && !game.breakingOff) end(game, tick);
        inGame_ = false;
    }
    if (game.inGame && !inGame_) begin(game, tick);
    lastScore1_ = game.score1;
    lastScore2_ = game.score2;
}

void FinishedGames::begin(const Standing& game, int64_t tick) {
    inGame_ = true;
    startTick_ = tick;
    players_ = game.twoPlayers ? 2 : 1;
    tableAtStart_ = game.scores;
}

// Each player whose score entered the table typed a name for it; the entry with that
// score is theirs. When two new entries have one score, the player asked last typed the
// game's last name.
void FinishedGames::end(const Standing& game, int64_t tick) {
    Finished f;
    f.startTick = startTick_;
    f.endTick = tick;
    f.players.push_back(Player{game.score1, game.wave1, std::nullopt});
    if (players_ == 2) f.players.push_back(Player{game.score2, game.wave2, std::nullopt});

    std::vector<HighScore> fresh = ScoreFile::newEntries(tableAtStart_, game.scores);
    const std::string lastName = Utf8::prefix(game.lastName, nameCharactersKept);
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
