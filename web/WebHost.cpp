// WebHost.cpp — the browser's clock, wait, storage and ending, through emscripten.
#include "WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

namespace {
// The page's storage is shared by every page of its origin: our keys carry our name.
std::string storageKey(const std::string& name) { return "Kiv Tesmarok/" + name; }

constexpr const char* volumeName = "SpeakerVolume";

// Local storage holds text: files are kept in base64. Any failure of the storage (none,
// refused, full, a value that does not decode) answers -1 or 0, never throws.
EM_JS(int, storageLength, (const char* key), {
    try {
        const text = localStorage.getItem(UTF8ToString(key));
        return text == = null ? -1 : atob(text).length;
    } catch (e) {
        return -1;
    }
});

EM_JS(void, storageRead, (const char* key, uint8_t* into, int length), {
    const bytes = atob(localStorage.getItem(UTF8ToString(key)));
    for (let i = 0; i < length; i++) HEAPU8[into + i] = bytes.charCodeAt(i);
});

EM_JS(int, storageWrite, (const char* key, const uint8_t* from, int length), {
    try {
        let bytes = "";
        for (let i = 0; i < length; i++) bytes += String.fromCharCode(HEAPU8[from + i]);
        localStorage.setItem(UTF8ToString(key), btoa(bytes));
        return 1;
    } catch (e) {
        return 0;
    }
});

// The page's own words replace the picture (page.js, gameEnded).
EM_JS(void, announceEnd, (), { Module.gameEnded(); });
} // namespace

bool WebHost::takeAlert() { return std::exchange(alertRequested, false); }

// performance.now(): monotonic, in milliseconds.
double WebHost::now() { return emscripten_get_now() / 1000.0; }

// The browser runs its timers, input, frames and sound meanwhile; it clamps the wait to
// about 4 ms once the sleeps follow one another, which still meets every 1/60 s tick.
void WebHost::idle() { emscripten_sleep(1); }

// The stored value is used as it is, even outside 0-7; only our own writes clamp it.
int64_t WebHost::soundVolume() {
    const std::optional<std::vector<uint8_t>> text = readFile(volumeName);
    int64_t value = 0;
    if (!text) return defaultVolume;
    const char* begin = reinterpret_cast<const char*>(text->data());
    const char* end = begin + text->size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end ? value : defaultVolume;
}

void WebHost::setSoundVolume(int64_t volume) {
    const std::string text = std::to_string(std::clamp<int64_t>(volume, 0, 7));
    writeFile(volumeName, std::vector<uint8_t>(text.begin(), text.end()));
}

std::optional<std::vector<uint8_t>> WebHost::readFile(const std::string& name) {
    const std::string key = storageKey(name);
    const int length = storageLength(key.c_str());
    if (length < 0) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    storageRead(key.c_str(), bytes.data(), length);
    return bytes;
}

bool WebHost::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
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
