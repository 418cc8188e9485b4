// PageQuestions.cpp — the page's questions, answered from the game and its toolbox.
#include "web/PageQuestions.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/Game.h"
#include "game/ScoreFile.h"
#include "replay/Replay.h"
#include "toolbox/Dialog.h"
#include "toolbox/Toolbox.h"

namespace {
const Toolbox* asked = nullptr;
const Game* game = nullptr;
} // namespace

namespace PageQuestions {

void about(const Toolbox& toolbox, const Game& played) {
    asked = &toolbox;
    game = &played;
}

} // namespace PageQuestions

extern "C" {

// 1 while the game shows a dialog with a text field (the name entry), else 0.
EMSCRIPTEN_KEEPALIVE int kt_text_entry() {
    const std::shared_ptr<Dialog> dialog = asked ? asked->openDialog() : nullptr;
    if (!dialog) return 0;
    const std::vector<Toolbox::DItem>* items = asked->findDitl(dialog->id());
    return items && std::any_of(items->begin(), items->end(),
                                [](const Toolbox::DItem& item) {
                                    return item.kind == Toolbox::DItem::Kind::editText;
                                })
               ? 1
               : 0;
}

// 1 while a game is in play (between its start and its end), else 0.
EMSCRIPTEN_KEEPALIVE int kt_in_game() { return game && game->standing().inGame ? 1 : 0; }

// The screen point at the centre of the window strip's button of that title, v × 1024 +
// h; -1 when there is none or it is inactive.
EMSCRIPTEN_KEEPALIVE int kt_button(const char* title) {
    if (!asked) return -1;
    for (const auto& control : asked->controls()) {
        if (control->title != std::string_view(title)) continue;
        if (control->hilite == 255) return -1;
        const Point origin = asked->windowPort.origin;
        const int64_t h = origin.h + (control->rect.left + control->rect.right) / 2;
        const int64_t v = origin.v + (control->rect.top + control->rect.bottom) / 2;
        return static_cast<int>(v * 1024 + h);
    }
    return -1;
}

// 1 when the bytes are a score table the game reads (and so may write over), else 0.
EMSCRIPTEN_KEEPALIVE int kt_score_table_readable(const uint8_t* bytes, int size) {
    return ScoreFile::couldBeWritten(std::span(bytes, static_cast<size_t>(size))) ? 1 : 0;
}

// Why the bytes are not a recording the page can play ("" when they are one); the text
// stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kt_recording_problem(const uint8_t* bytes, int size) {
    static std::string problem;
    const auto read = Replay::read(std::vector<uint8_t>(bytes, bytes + size));
    const auto* error = std::get_if<std::string>(&read);
    problem = error ? *error : std::string();
    return problem.c_str();
}
}
