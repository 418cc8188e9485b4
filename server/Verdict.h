// Verdict.h — what the verifier found in one recording, and the few lines in which the
// verifying child tells it to the server:
//
//   game START END KEY          one per finished game, in order, with its key (GameKey.h)
//   player SCORE WAVE NAME      its players, player 1 first; NAME in hex, "-" for none, "=" empty
//   ok TICKS                    or: refused REASON DETAIL...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/FinishedGames.h"

struct Verdict {
    // Why the recording is refused ("damaged", "version", "desync", "too long",
    // "too costly", "no finished game", "limits"); empty when it is accepted.
    std::string refusal;
    std::string detail; // for people
    std::vector<FinishedGames::Finished> games;
    std::vector<std::string> keys; // each game's key, in the same order
    int64_t ticks = 0;
    int64_t memoryKiB = 0; // the verifier's peak, measured by the server
    double cpuSeconds = 0; // the verifier's CPU time, measured by the server

    static Verdict refused(std::string reason, std::string detail) {
        Verdict v;
        v.refusal = std::move(reason);
        v.detail = std::move(detail);
        return v;
    }

    std::string lines() const;
    // A verdict from the child's lines; "limits" when they are not whole.
    static Verdict parse(const std::string& lines);
};
