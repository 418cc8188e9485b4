// ReplayGameFuzz.cpp — the whole game run on any recording the reader takes: every call
// is answered from the recording until it ends, is cut off or damaged, or stops matching
// the game's calls. Never a crash, a hang or an undefined conversion (a clock origin of
// 1e18, a cursor pin or a mouse far off the screen), and the ending names a call.
#include <cstdint>
#include <memory>
#include <vector>

#include "Check.h"
#include "game/Game.h"
#include "quickdraw/Screen.h"
#include "replay/Replay.h"
#include "replay/ReplayHost.h"
#include "toolbox/Toolbox.h"

namespace {

// Thrown by the replay's end, which must not return, out through the game.
struct Ended {
    ReplayHost::Ending ending;
};

// More records than a fuzz input should take to play (a repeat count can be large).
constexpr int64_t mostRecords = 200'000;

// The records a replay can give: those before the end or the first fault, counted up to
// one past the most.
int64_t recordsIn(const Replay::File& file) {
    Replay::Cursor cursor(file.body, file.format);
    Replay::Record r;
    while (cursor.records() <= mostRecords && cursor.next(r) == Replay::Cursor::Step::record) {
    }
    return cursor.records();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto read = Replay::read(std::vector<uint8_t>(data, data + size));
    auto* file = std::get_if<Replay::File>(&read);
    if (file == nullptr) return 0;
    const int64_t records = recordsIn(*file);
    if (records > mostRecords) return 0;
    ReplayHost::Hooks hooks;
    hooks.onEnd = [](const ReplayHost::Ending& ending) { throw Ended{ending}; };
    Screen screen;
    auto host = std::make_shared<ReplayHost>(std::move(*file), screen, std::move(hooks));
    Toolbox toolbox(host, screen);
    Game game(toolbox);
    try {
        game.run();
    } catch (const Ended& ended) {
        fuzzCheck(ended.ending.call >= 1 && ended.ending.call <= records + 1,
                  "the replay ends at a call of the recording");
        fuzzCheck(ended.ending.describe().find('\n') == std::string::npos,
                  "the ending is one line");
        return 0;
    }
    fuzzCheck(false, "the game returned");
    return 0;
}
