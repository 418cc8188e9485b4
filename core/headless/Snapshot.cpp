// Snapshot.cpp — the two phases of the snapshot runner, its scene script, the state
// and probe lines and the WAV recording.
#include "headless/Snapshot.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Version.h"
#include "base/NumberText.h"
#include "game/Game.h"
#include "headless/Output.h"
#include "headless/ScriptHost.h"
#include "headless/ScriptedGame.h"
#include "sound/FTSound.h"
#include "sound/Wav.h"
#include "toolbox/TickClock.h"

namespace Snapshot {

namespace {

namespace fs = std::filesystem;

// A game on a scripted host of its own, with a blank screen.
using World = ScriptedGame<>;

// Builds the action but draws nothing yet: the picture shows the screen as it is when the host
// runs the action. The path and scale are copied in, while the screen is held by reference, so it
// must outlive the host's script.
ScriptHost::Action capture(const Screen& screen, const fs::path& to, int64_t scale,
                           const std::string& name) {
    const fs::path file = to / (name + ".png");
    return ScriptHost::call(
        [&screen, file, scale](ScriptHost&) { Output::writePicture(screen, file, scale); });
}

// One line, one write.
void writeLine(const std::string& line) {
    // The line must bring its own newline, as none is added here.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string stateLine(ScriptHost& host, Game& g) {
    FTSound& sound = g.tb.sound();
    const bool playing = sound.playing();
    const int64_t duration = sound.duration();
    const int64_t rate0 = sound.rate(0);
    return "t=" + shortest(host.time()) + " clock=" + std::to_string(g.gClock) +
           " bursts=" + std::to_string(g.gBursts) + " wave=" + std::to_string(g.gWaveOn) +
           " tune=" + std::to_string(g.gTunePlaying) + " at=" + std::to_string(g.gTuneAt) +
           " playing=" + (playing ? "true" : "false") + " dur=" + std::to_string(duration) +
           " r0=" + std::to_string(rate0) + " vol=" + std::to_string(sound.volume()) +
           " icbms=" + std::to_string(g.gICBMs) + "/" + std::to_string(g.gICBMsLeft) +
           " cities=" + std::to_string(g.gCitiesLeft()) + " score=" + std::to_string(g.gScore1) +
           "\n";
}

// Takes 4410 samples at 44100 Hz, a tenth of a second, straight from the sound and reduces them to
// extremes and a root mean square.
std::string probeLine(double time, FTSound& sound) {
    std::vector<float> samples(4410);
    sound.render(samples.data(), samples.size(), 44100.0);
    // Both start on the wrong side of the usual -1 to 1 sample range, so the first sample replaces
    // them both.
    float lo = 9, hi = -9;
    double squares = 0;
    for (float s : samples) {
        lo = std::min(lo, s);
        hi = std::max(hi, s);
        // Summed in double to keep precision over thousands of terms. A steady 0.5 adds 0.25 each
        // time, averages 0.25 and gives an rms of 0.5.
        squares += static_cast<double>(s) * s;
    }
    const auto rms = static_cast<float>(std::sqrt(squares / static_cast<double>(samples.size())));
    return "AUDIO t=" + shortest(time) + " min=" + shortest(lo) + " max=" + shortest(hi) +
           " rms=" + shortest(rms) + "\n";
}

// The scene script of phase 2; times are virtual seconds from the game's power-on.
void scheduleScenes(World& w, const fs::path& to, int64_t scale, bool noPlay) {
    ScriptHost& host = *w.host;
    // The reference captures serve only during this call. The scheduled action keeps its own path
    // and scale, and refers only to the world's screen.
    auto shot = [&](const std::string& name) { return capture(w.screen, to, scale, name); };
    host.at(0.5, shot("1-shareware"));
    host.at(1.0, ScriptHost::click(Point(256, 150)));
    host.at(3.0, shot("2-welcome"));
    host.at(13.0, shot("3-title"));
    host.at(19.0, shot("4-fireworks"));
    host.at(26.0, shot("5-instructions"));
    host.at(36.0, shot("6-high-scores"));
    // Without this click the later shots are still taken under the same names, so the set of files
    // does not depend on noPlay.
    if (!noPlay) host.at(38.0, ScriptHost::click(Point(196, 329)));
    host.at(39.0, shot("7-player-1"));
    constexpr int64_t aimX[] = {120, 200, 300, 380, 250, 150, 350, 100, 420, 260};
    // One aim and click a second: i = 0 clicks (120, 110) at 44.0 and i = 9 clicks (260, 155) at
    // 53.0.
    for (int64_t i = 0; i < 10; ++i)
        host.at(44.0 + static_cast<double>(i), ScriptHost::moveMouse(Point(aimX[i], 150)),
                ScriptHost::click(Point(aimX[i], 110 + 5 * i)));
    // Added after clicks that come later in time, so the script counts on the host going by time
    // and not by order of adding.
    host.at(44.3, shot("8-wave"));
    host.at(49.5, shot("9-wave"));
    host.at(56.0, shot("10-wave"));
}

// 720 ticks of 800 samples at 48 kHz; the file is written when the last tick is in.
void scheduleRecording(World& w, const std::string& path, double start) {
    // 720 × 800 = 576000 samples, which at 48000 a second is the 12 s that latestWavStart leaves
    // room for.
    constexpr size_t ticks = 720;
    constexpr size_t perTick = 800;
    // Shared by all the tick actions, which outlive this function; each appends its 800 samples
    // behind those of the tick before.
    auto samples = std::make_shared<std::vector<float>>();
    samples->reserve(ticks * perTick);
    for (size_t i = 0; i < ticks; ++i)
        w.host->at(start + TickClock::startOf(static_cast<int64_t>(i)),
                   ScriptHost::call([&sound = w.tb.sound(), samples, path](ScriptHost&) {
                       const size_t at = samples->size();
                       samples->resize(at + perTick);
                       sound.render(samples->data() + at, perTick, 48000.0);
                       if (samples->size() == ticks * perTick)
                           Output::writeFile(path, makeWAV(*samples, 48000));
                   }));
}

void scheduleDiagnostics(World& w) {
    // Four lines a second, from 0 to 59.75 s.
    for (int64_t i = 0; i < 240; ++i)
        w.host->at(static_cast<double>(i) * 0.25, ScriptHost::call([&game = w.game](ScriptHost& h) {
                       writeLine(stateLine(h, game));
                   }));
}

void scheduleProbes(World& w) {
    // The line carries the scheduled time, not a reading of the host's clock.
    for (double time : probeTimes)
        w.host->at(time, ScriptHost::call([&sound = w.tb.sound(), time](ScriptHost&) {
                       writeLine(probeLine(time, sound));
                   }));
}

} // namespace

std::optional<double> parseStart(const char* text) {
    if (text == nullptr) return 0.0;
    const std::string_view s(text);
    double value = 0;
    // from_chars skips no leading space and stops at the first character it cannot use, so "3s"
    // leaves end short of the text and is refused. Empty text is an error here, unlike a null
    // pointer, which means 0.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Written as a negated range so that a parsed "nan", which fails every comparison, is refused
    // too.
    if (error != std::errc() || end != s.data() + s.size() ||
        !(value >= 0 && value <= latestWavStart))
        return std::nullopt;
    return value;
}

void dialogs(const fs::path& to, int64_t scale) {
    World w;
    ScriptHost& host = *w.host;
    Game& g = w.game;
    auto shot = [&](const std::string& name) { return capture(w.screen, to, scale, name); };

    // The playfield must be set up first. After that, each dialog's input is scheduled before the
    // call that opens it, because the script has to play while that call is running.
    w.setUpPlayfield();

    // The two changes are a tenth of a second apart: a click is tracked from where the
    // pointer rests, so a second click in the same pass would pull it off the first item.
    host.at(0.5, shot("d1-setup"));
    host.at(0.6, ScriptHost::dialogItem(4));
    host.at(0.7, ScriptHost::dialogItem(11));
    host.at(0.8, shot("d2-setup-changed"));
    host.at(0.9, ScriptHost::dialogItem(1));
    g.SetupDialog();
    g.DrawScreen();

    // Times run on the same clock as the first dialog, so each block starts after the last action
    // of the one before: 0.9 then 1.5, and 1.8 then 2.5.
    host.at(1.5, ScriptHost::typeText(playerName));
    host.at(1.7, shot("d3-name"));
    host.at(1.8, ScriptHost::key("\r"));
    g.AskName(1);
    g.DrawScreen();

    // Set by hand, so the alert has a message to show without any file having failed.
    g.fileError = "Could not open file, Error = -43";
    host.at(2.5, shot("d4-alert"));
    host.at(2.6, ScriptHost::dialogItem(2));
    g.FileErrorAlert();
}

void run(const fs::path& to, int64_t scale, const Options& options) {
    Output::makeDirectory(to);
    dialogs(to, scale);

    auto w = std::make_unique<World>(); // lives until the process ends
    // Must be in place before the game starts, as it is how the process ends. std::exit does not
    // unwind this stack, so the world is not destroyed on the way out.
    w->host->onQuit = [] { std::exit(0); };
    scheduleScenes(*w, to, scale, options.noPlay);
    if (options.debug) scheduleDiagnostics(*w);
    w->host->at(quitAt, ScriptHost::key("q"));
    if (options.wavPath) scheduleRecording(*w, *options.wavPath, options.wavStart);
    if (options.debug) scheduleProbes(*w);
    // Everything the game needs is set before KivTesmarok, since run is not meant to get control
    // back from it.
    w->game.gTitle = Version::title;
    w->game.gScoresName = "KTscores";
    w->game.KivTesmarok();
}

} // namespace Snapshot
