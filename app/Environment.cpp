// Environment.cpp — the KT_* variables and the reading of their values.
#include "app/Environment.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// A path variable's value, none after one line when it is set but empty.
std::optional<std::string> nonEmpty(const char* name, const char* value, const char* outcome) {
    if (*value != '\0') return value;
    std::fprintf(stderr, "kiv-tesmarok: %s is set but empty; %s\n", name, outcome);
    return std::nullopt;
}
} // namespace

Environment Environment::read() {
    return read([](const char* name) -> const char* { return std::getenv(name); });
}

Environment Environment::read(const std::function<const char*(const char*)>& lookup) {
    Environment e;
    // Being set is enough for these flags, so KT_DEBUG=0 or an empty value still turns it on.
    e.snapshot.noPlay = lookup("KT_NOPLAY") != nullptr;
    e.snapshot.debug = lookup("KT_DEBUG") != nullptr;
    if (const char* wav = lookup("KT_WAV")) {
        const char* start = lookup("KT_WAV_START");
        if (const std::optional<double> seconds = Snapshot::parseStart(start)) {
            // Path and start are stored together, so a refused start leaves no path and nothing is
            // recorded.
            e.snapshot.wavPath = wav;
            e.snapshot.wavStart = *seconds;
        } else {
            std::fprintf(stderr,
                         "kiv-tesmarok: KT_WAV_START: \"%s\" is not a number of seconds from 0 to "
                         "%g; no sound is recorded\n",
                         start, Snapshot::latestWavStart);
        }
    }
    if (const char* directory = lookup("KT_CAPTURE"))
        e.desktop.captureDirectory = nonEmpty("KT_CAPTURE", directory, "no picture is captured");
    if (const char* delay = lookup("KT_AUTOCLICK")) {
        e.desktop.autoClickDelay = autoClickDelay(delay);
        // Tested before the fallback below fills it in; afterwards an empty delay can only mean
        // that the variable is unset.
        if (!e.desktop.autoClickDelay)
            std::fprintf(stderr,
                         "kiv-tesmarok: KT_AUTOCLICK: \"%s\" is not a number of seconds from 0 "
                         "to %g; clicking after 1 s\n",
                         delay, longestAutoClick);
        e.desktop.autoClickDelay = e.desktop.autoClickDelay.value_or(1.0);
    }
    if (const char* log = lookup("KT_LATENCYLOG")) e.desktop.latencyLog = log;
    e.desktop.latencyWatch = latencyWatch(lookup("KT_LATENCYWATCH"));
    e.desktop.audioLog = lookup("KT_AUDIOLOG") != nullptr;
    if (const char* tap = lookup("KT_TAP"))
        e.desktop.tap = nonEmpty("KT_TAP", tap, "no sound is recorded");
    return e;
}

std::optional<std::filesystem::path> dataHome(const char* xdgDataHome, const char* home) {
    // Null, an empty string and a relative path such as data all fail this one test.
    auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
    if (absolute(xdgDataHome)) return std::filesystem::path(xdgDataHome);
    // A HOME of /home/me gives /home/me/.local/share.
    if (absolute(home)) return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

std::optional<double> autoClickDelay(const char* text) {
    const char* end = text + std::char_traits<char>::length(text);
    double seconds = 0;
    // from_chars ignores the locale, so the decimal point is a full stop everywhere, and it skips
    // neither leading spaces nor a plus sign.
    const auto [stop, error] = std::from_chars(text, end, seconds);
    // The stop test refuses trailing text: 2s parses as 2 but stops before the s. The range is
    // written as a negated condition because from_chars also accepts nan, which fails every
    // comparison and so is refused here.
    if (error != std::errc() || stop != end || !(seconds >= 0 && seconds <= longestAutoClick))
        return std::nullopt;
    return seconds;
}

Rect latencyWatch(const char* text) {
    const Rect whole(0, 0, Screen::width, Screen::height);
    if (text == nullptr) return whole;
    long long left = 0, top = 0, right = 0, bottom = 0;
    // sscanf returns how many numbers it converted, so 10,20,30 gives 3 and falls back to the
    // whole screen.
    if (std::sscanf(text, "%lld,%lld,%lld,%lld", &left, &top, &right, &bottom) != 4) return whole;
    // Clipping keeps the probe from reading pixels outside the screen; a left of -10 becomes 0.
    return Rect(left, top, right, bottom).intersection(whole);
}
