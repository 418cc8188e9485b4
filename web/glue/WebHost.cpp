// WebHost.cpp — the browser's clock, wait, storage and ending, through emscripten.
#include "web/WebHost.h"

#include <emscripten.h>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "host/SpeakerVolume.h"
#include "toolbox/TickClock.h"

namespace {
// The page's storage is shared by every page of its origin: our keys carry our name.
std::string storageKey(const std::string& name) { return "Kiv Tesmarok/" + name; }

// The page's storage (page/main.js); its failures are answers, never a throw.
EM_JS(int, storageLength, (const char* key), { return Module.storageLength(UTF8ToString(key)); });
EM_JS(void, storageRead, (const char* key, uint8_t* into, int length),
      { Module.storageRead(UTF8ToString(key), into, length); });
EM_JS(int, storageWrite, (const char* key, const uint8_t* from, int length),
      { return Module.storageWrite(UTF8ToString(key), from, length); });

// One tab at a time on the game's files (page/main.js: the page's lock): the game's wait for it
// gives the browser its turn, as every wait does.
EM_ASYNC_JS(void, lockStorage, (), { await Module.storageLock(); });
EM_JS(void, unlockStorage, (), { Module.storageUnlock(); });

// The page's own words replace the picture.
EM_JS(void, announceEnd, (), { Module.gameEnded(); });

// The page's clock and wait (lifecycle.js): the clock stands still while the page is away
// (hidden or frozen), and a wait begun while away lasts until the page is back, with no
// timer meanwhile. The game goes on as a callback of the page's, as emscripten_sleep's
// does, so that the end of the program (quit) unwinds quietly.
EM_JS(double, pageClock, (), { return Module.pageClock(); });
EM_JS(void, pageSleep, (unsigned milliseconds), {
    Asyncify.handleSleep(function(wakeUp) {
        Module.pageSleep(milliseconds).then(function() { callUserCallback(wakeUp); });
    });
});
} // namespace

bool WebHost::takeAlert() { return std::exchange(alertRequested, false); }

// performance.now() less the time the page was away: monotonic, in milliseconds. The
// game goes on from the tick it left, as if the page had never gone.
double WebHost::now() { return pageClock() / 1000.0; }

// The browser runs its timers, input and sound meanwhile (and, while the page is away,
// nothing of the game's until it is back). The toolbox counts ticks of
// 1/60 s from its first reading of the clock, made as it is built, just after us:
// sleeping to just past the next tick wakes the game once a tick, not every 4 ms (the
// browser's shortest repeated wait).
void WebHost::idle() {
    const double elapsed = now() - startedAt;
    const int64_t tick = TickClock::ticksIn(elapsed);
    if (tick != lastTick && tickHook) {
        lastTick = tick;
        tickHook();
    }
    const double untilNext = TickClock::untilNextTick(elapsed);
    pageSleep(static_cast<unsigned>(std::ceil(untilNext * 1000.0)) + 1);
}

int64_t WebHost::soundVolume() {
    const std::optional<std::vector<uint8_t>> text = readStored(SpeakerVolume::name);
    if (!text) return SpeakerVolume::standard;
    return SpeakerVolume::heard(SpeakerVolume::parse(
        std::string_view(reinterpret_cast<const char*>(text->data()), text->size())));
}

void WebHost::setSoundVolume(int64_t volume) {
    const std::string text = std::to_string(SpeakerVolume::toStore(volume));
    writeStored(SpeakerVolume::name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::optional<std::vector<uint8_t>> WebHost::readFile(const std::string& name) {
    std::optional<std::vector<uint8_t>> bytes = readStored(name);
    merge.saw(name, bytes);
    return bytes;
}

// Another tab may have written since this one read: under the lock the file is read
// again and the write merged with it.
bool WebHost::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    lockStorage();
    const std::optional<std::vector<uint8_t>> merged = merge.toWrite(name, bytes, readStored(name));
    const bool written = merged && writeStored(name, *merged);
    unlockStorage();
    if (written) merge.saw(name, bytes);
    return written;
}

std::optional<std::vector<uint8_t>> WebHost::readStored(const std::string& name) {
    const std::string key = storageKey(name);
    const int length = storageLength(key.c_str());
    if (length == -1) return std::nullopt;
    // There, but not to be read: no bytes, so the game reports it and writes nothing.
    if (length < 0) return std::vector<uint8_t>();
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    storageRead(key.c_str(), bytes.data(), length);
    return bytes;
}

bool WebHost::writeStored(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string key = storageKey(name);
    return storageWrite(key.c_str(), bytes.data(), static_cast<int>(bytes.size())) == 1;
}

// No system alert sound in a browser: the audio callback mixes the desktop's tone.
void WebHost::beep() { alertRequested = true; }

// The desktop's quit ends the process; here the program exits (which unwinds the game's
// stack, so nothing of it runs again) and the page says so.
void WebHost::quit() {
    announceEnd();
    emscripten_force_exit(0);
}
