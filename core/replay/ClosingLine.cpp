// ClosingLine.cpp — the closing figures and the one line a replay ends with.
#include "replay/ClosingLine.h"

#include <cstdio>

namespace Replay {

std::string Result::line() const {
    char text[32];
    // Two decimals are only for display; the exact length stays in ticks, from which seconds()
    // derives it.
    std::snprintf(text, sizeof text, "%.2f", seconds());
    std::string out = std::string("replay: seconds=") + text + " ticks=" + std::to_string(ticks);
    // Without a game the three fields are left out together, rather than printed as zeros that
    // would read as real scores.
    if (figures)
        out += " score1=" + std::to_string(figures->score1) +
               " score2=" + std::to_string(figures->score2) +
               " wave=" + std::to_string(figures->wave);
    return out + " status=" + ending.describe();
}

std::optional<std::string> Result::damageNote() const {
    // An empty damage text is what marks an undamaged ending.
    if (ending.damage.empty()) return std::nullopt;
    return "a record is damaged (" + ending.damage + "), the replay ends there";
}

Result resultOf(const ReplayHost& host, const ReplayHost::Ending& ending,
                std::optional<Figures> figures) {
    // The tick is copied here, so a host that runs on afterwards does not change the result.
    return Result{ending, host.tick(), figures};
}

} // namespace Replay
