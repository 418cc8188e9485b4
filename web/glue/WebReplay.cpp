// WebReplay.cpp — the watched replay's host, pace and end in the page.
#include "web/WebReplay.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/Game.h"
#include "host/ReplayPace.h"
#include "replay/ClosingLine.h"
#include "replay/Replay.h"
#include "replay/ReplayHost.h"

namespace {

EM_JS(int, playbackSize, (), { return Module.ktPlayback ? Module.ktPlayback.bytes.length : 0; });
// Copies the whole recording into the program's memory, so the caller must first make room for
// playbackSize() bytes.
EM_JS(void, playbackTake, (uint8_t * into), { HEAPU8.set(Module.ktPlayback.bytes, into); });
EM_JS(double, playbackFrom, (), { return Module.ktPlayback.from; });
EM_JS(void, playbackSays, (const char* line), { Module.ktPlayback.says(UTF8ToString(line)); });

std::shared_ptr<WebHost> web;
// Null until start() has a readable recording; watching() tests just this pointer.
ReplayHost* replay = nullptr;
ReplayPace* pace = nullptr;
const Game* game = nullptr;
bool stopRequested = false;

// Reached from the host's onEnd hook or from paced() after Esc; web->quit() does not return, so
// the page must get its lines first.
void finish(const ReplayHost::Ending& ending) {
    std::optional<Replay::Figures> figures;
    // Left empty when the replay ends before main() has handed over the game.
    if (game) {
        const Standing s = game->standing();
        figures = Replay::Figures{s.score1, s.score2, s.wave()};
    }
    const Replay::Result result = Replay::resultOf(*replay, ending, figures);
    if (auto note = result.damageNote()) playbackSays(note->c_str());
    playbackSays(result.line().c_str());
    web->quit();
}

// At every look at the clock: the recording's own pace, and the viewer's Esc.
void paced(double seconds) {
    if (stopRequested) {
        ReplayHost::Ending stopped;
        stopped.status = ReplayHost::Ending::Status::stopped;
        finish(stopped);
    }
    while (!pace->due(seconds, web->now())) web->idle();
}

} // namespace

namespace WebReplay {

std::shared_ptr<MacHost> start(std::shared_ptr<WebHost> host, const Screen& screen) {
    const int size = playbackSize();
    // With null, main() plays and records an ordinary game; an unreadable recording below ends the
    // same way.
    if (size == 0) return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    playbackTake(bytes.data());
    auto read = Replay::read(bytes);
    if (const auto* error = std::get_if<std::string>(&read)) {
        playbackSays(("kiv-tesmarok: the recording " + *error).c_str());
        return nullptr;
    }
    Replay::File& file = std::get<Replay::File>(read);
    if (auto note = Replay::versionNote(file.facts)) playbackSays(note->c_str());
    if (!file.damage.empty()) playbackSays(file.damage.c_str());
    // Set before the replay host is made, because the hooks and paced() reach the page's host and
    // the pace through these globals.
    web = std::move(host);
    pace = new ReplayPace(playbackFrom()); // lives as long as the page
    ReplayHost::Hooks hooks;
    hooks.onClock = paced;
    // Recorded moves go into the page's own host, whose cursor state present() draws from.
    hooks.onMouse = [](const MouseState& state) { web->mouseMoved(state.where); };
    hooks.onCursor = [](CursorKind kind, const Rect& pin) { web->setCursor(kind, pin); };
    hooks.onBeep = [] { web->beep(); };
    hooks.onEnd = finish;
    auto host_ = std::make_shared<ReplayHost>(std::move(file), screen, std::move(hooks));
    replay = host_.get();
    return host_;
}

bool watching() { return replay != nullptr; }

// Runs in a page event while the game is suspended in a wait, so it just leaves a flag; paced()
// does the ending on the game's own call path.
void stop() { stopRequested = true; }

void closingFiguresOf(const Game& watched) { game = &watched; }

} // namespace WebReplay
