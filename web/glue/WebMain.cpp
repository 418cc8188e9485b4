// WebMain.cpp — the page's program: builds the screen, the toolbox and the game, runs the
// game as the program's main loop, hands the page (page/main.js) the picture once a tick when
// it changed, and gives the page the entry points it calls between the game's waits:
// input (aiming without a mouse too), the screenshot, the sound, and whether the run
// being recorded counts among the kept ones.
#include <emscripten.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "host/Aiming.h"
#include "host/AlertTone.h"
#include "host/PictureComposer.h"
#include "host/PictureOverlays.h"
#include "host/PictureScaling.h"
#include "host/RunRecording.h"
#include "replay/RecordingHost.h"
#include "replay/Replay.h"
#include "sound/FTSound.h"
#include "toolbox/Toolbox.h"
#include "web/WebHost.h"
#include "web/WebKeys.h"
#include "web/WebReplay.h"

namespace {
// The host and the sound are made by main() before the game runs; everything lives until
// the page is closed.
std::shared_ptr<WebHost> host;
Screen screen;
FTSound* sound = nullptr;

PictureComposer composer{screen};
std::unique_ptr<Aiming> aiming;    // the cross-hair without a mouse, stepped once a tick
std::unique_ptr<RunRecording> run; // none while a recording is watched
bool mouseInside = false;          // the cursor is drawn only then
Screen::Bits shown{};              // the picture on the canvas
std::array<uint32_t, Screen::width * Screen::height> pixels{}; // RGBA bytes, as ImageData
bool shownOnce = false; // until then the canvas is blank and every row is drawn

AlertTone alert;
std::vector<float> soundBuffer;

// The pixels' bytes are black 00 00 00 FF and white FF FF FF FF: ImageData's RGBA.
uint32_t* expand(const Screen::Bits& picture) {
    expandToPixels(picture, pixels.data(), Screen::width);
    return pixels.data();
}

EM_JS(void, showPicture, (const uint32_t* pixels, int top, int bottom),
      { Module.showPicture(pixels, top, bottom); });

// The rows [top, bottom) in which two pictures differ; empty when they are the same.
std::pair<int, int> changedRows(const Screen::Bits& a, const Screen::Bits& b) {
    const auto rowDiffers = [&](int64_t v) {
        return std::memcmp(&a[v * Screen::rowBytes], &b[v * Screen::rowBytes], Screen::rowBytes) !=
               0;
    };
    int64_t top = 0;
    while (top < Screen::height && !rowDiffers(top)) ++top;
    int64_t bottom = Screen::height;
    while (bottom > top && !rowDiffers(bottom - 1)) --bottom;
    return {static_cast<int>(top), static_cast<int>(bottom)};
}

// Once a tick: the run's count rule looks at the cursor's pin, the cross-hair is moved by
// what aims it, then the picture, cursor included, goes to the page when it differs from
// the one shown. Driven by the game's own waits, so an unchanged
// screen costs the page no frame callbacks; only the rows that changed are put on the
// canvas.
void present() {
    if (run) run->watch();
    if (aiming->step()) mouseInside = true; // the cross-hair moved by keys or a stick is drawn
    const InputHost::CursorState cursor = host->cursorState();
    if (!composer.due(cursor)) return;
    const Screen::Bits& bits = composer.compose(mouseInside ? std::optional(cursor) : std::nullopt);
    const uint32_t* picture = expand(bits);
    const auto [top, bottom] =
        shownOnce ? changedRows(shown, bits) : std::pair(0, static_cast<int>(Screen::height));
    shown = bits; // kept apart from the composer's, which a screenshot composes over in between
    shownOnce = true;
    if (top < bottom) showPicture(picture, top, bottom);
}
} // namespace

extern "C" {

// kind: 0 a move, 1 a press, 2 a release; at a screen point, not clipped.
EMSCRIPTEN_KEEPALIVE void kt_pointer(int kind, int h, int v) {
    if (WebReplay::watching()) return; // the recorded pointer is shown
    const Point p(h, v);
    if (kind == 1)
        host->mouseDown(p);
    else if (kind == 2)
        host->mouseUp(p);
    else
        host->mouseMoved(p);
}

// The pointer entered (1) or left (0) the picture: the drawn cursor follows next tick.
EMSCRIPTEN_KEEPALIVE void kt_pointer_inside(int inside) {
    mouseInside = inside != 0 || WebReplay::watching(); // a replay's cursor is always shown
    composer.invalidate();
}

// 1 when the key is the game's (the page then keeps it from the browser), else 0.
EMSCRIPTEN_KEEPALIVE int kt_key(const char* key, const char* code) {
    if (WebReplay::watching()) { // the player's keys reach nobody; Esc ends the replay
        if (std::string_view(key) == "Escape") WebReplay::stop();
        return 1;
    }
    const std::optional<uint8_t> byte = keyForBrowserKey(key, code);
    if (byte) host->keyDown(*byte);
    return byte ? 1 : 0;
}

// The frame buffer as it is, without the cursor (the screenshot).
EMSCRIPTEN_KEEPALIVE uint32_t* kt_screen() { return expand(composer.compose(std::nullopt)); }

// Where the cross-hair or the arrow is drawn, v × 1024 + h (the page's tests ask).
EMSCRIPTEN_KEEPALIVE int kt_cursor() {
    const InputHost::CursorState cursor = host->cursorState();
    const Point p = clampToPin(cursor.mouse, cursor.pin);
    return static_cast<int>(p.v * 1024 + p.h);
}

EMSCRIPTEN_KEEPALIVE double kt_change_count() { return static_cast<double>(screen.changeCount()); }

// Aiming without a mouse: a direction (0 left, 1 right, 2 up, 3 down) held or let go, a
// stick's tilt (-1 to 1 each way), a shot at the cross-hair.
EMSCRIPTEN_KEEPALIVE void kt_aim_hold(int direction, int held) {
    if (WebReplay::watching()) return; // the player's aim reaches nobody
    aiming->hold(static_cast<Aiming::Direction>(direction & 3), held != 0);
}

EMSCRIPTEN_KEEPALIVE void kt_aim_tilt(double x, double y) {
    if (!WebReplay::watching()) aiming->tilt(x, y);
}

EMSCRIPTEN_KEEPALIVE void kt_aim_fire() {
    if (WebReplay::watching()) return;
    if (aiming->fire()) mouseInside = true;
}

// The next `count` samples at `rate`, the alert tone mixed in; the buffer stays valid
// until the next call.
EMSCRIPTEN_KEEPALIVE float* kt_render(int count, double rate) {
    soundBuffer.resize(static_cast<size_t>(count));
    sound->render(soundBuffer.data(), soundBuffer.size(), rate);
    if (host->takeAlert()) alert.start(rate);
    alert.mixInto(soundBuffer.data(), soundBuffer.size());
    return soundBuffer.data();
}

// 1 once the run being recorded counts among the kept ones (a wave went on for five
// seconds in a row), else 0, and 0 while a recording is watched: the page keeps the
// kt_kept_runs() newest runs that count, as the desktop keeps its Replays/.
EMSCRIPTEN_KEEPALIVE int kt_run_counts() { return run && run->counts() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int kt_kept_runs() { return static_cast<int>(RunRecording::keptRuns); }
}

// Every game is recorded, as on the desktop: the header and the blocks go to the page
// (web/page/replay.js), which keeps them in the browser's storage.
EM_JS(void, recordingStart, (const uint8_t* header, int size),
      { Module.ktRecording.start(header, size); });
EM_JS(void, recordingAppend, (const uint8_t* block, int size),
      { Module.ktRecording.append(block, size); });
EM_JS(double, unixMilliseconds, (), { return Date.now(); });

// The page's side of the recording: each hand-off framed into a block at once (the page
// has one thread) and handed to the page.
class PageWriter : public RunRecording::Writer {
public:
    void begin(const std::vector<uint8_t>& header) override {
        recordingStart(header.data(), static_cast<int>(header.size()));
    }
    void take(RecordingHost::Chunk chunk) override {
        const std::vector<uint8_t> block = blocks.block(chunk.body);
        recordingAppend(block.data(), static_cast<int>(block.size()));
    }

private:
    Replay::BlockWriter blocks;
};

std::shared_ptr<MacHost> recorded(std::shared_ptr<WebHost> web, const Screen& screen) {
    static PageWriter writer;
    run = std::make_unique<RunRecording>(std::move(web), screen, writer,
                                         static_cast<int64_t>(unixMilliseconds() / 1000));
    return run->host();
}

int main() {
    host = std::make_shared<WebHost>();
    std::shared_ptr<MacHost> watched = WebReplay::start(host, screen);
    aiming = std::make_unique<Aiming>(*host);
    static Toolbox toolbox(watched ? watched : recorded(host, screen), screen);
    mouseInside = watched != nullptr;
    sound = &toolbox.sound();
    host->onTick(present);
    static Game game(toolbox);
    WebReplay::closingFiguresOf(game);
    game.run();
}
