// ScriptFuzz.cpp — the scripted host fed any sequence of actions against the whole
// game from power-on: no crash, no broken invariant (support/Monkey.h) after any tick,
// and no hang — every run ends by its virtual time limit, by quitting, or by a click on
// a dialog item that does not exist, whatever state the game is left in.
//
// Input: one byte for the score file found at power-on, then actions of four bytes
// each — kind, two arguments, and the wait before it in twentieths of a second.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Check.h"
#include "support/Monkey.h"

namespace {

// Hands out the input's bytes in order; past the end every byte reads as 0.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool done() const { return at_ >= bytes_.size(); }
    uint8_t byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// However long the actions last, the game runs at most this far past the last one.
constexpr double afterLastAction = 10.0;
constexpr double longestRun = 120.0;

Point anywhere(uint8_t a, uint8_t b, uint8_t kind) {
    return Point(a * 2 + (kind >> 7), b * 342 / 256);
}

Point inAimingBand(uint8_t a, uint8_t b) { return Point(a * 2, 75 + b * 160 / 256); }

// A byte as one typed character: ASCII as itself, then carriage return plus line feed,
// then a letter beyond ASCII.
std::string character(uint8_t c) {
    if (c < 128) return std::string(1, static_cast<char>(c));
    return c == 128 ? "\r\n" : "\u00E9";
}

// The six buttons, Quit among them.
Point button(GameMachine& m, uint8_t n) {
    Game& g = m.game;
    const std::array<Toolbox::Control*, 6> buttons = {g.gSetupButton,   g.gResetButton,
                                                      g.g1PlayerButton, g.g2PlayerButton,
                                                      g.gEndButton,     g.gQuitButton};
    return m.centreOf(*buttons[n % 6]);
}

// Schedules the input's actions; returns the time of the last one.
double schedule(GameMachine& m, ByteReader& in) {
    double t = 0;
    while (!in.done()) {
        const uint8_t kind = in.byte(), a = in.byte(), b = in.byte();
        t += in.byte() / 20.0;
        ScriptHost& host = *m.host;
        switch (kind % 8) {
        case 0:
            host.at(t, ScriptHost::moveMouse(anywhere(a, b, kind)));
            break;
        case 1:
            host.at(t, ScriptHost::click(anywhere(a, b, kind)));
            break;
        case 2:
            // The buttons exist once the main program has made them; until then, a click
            // where the first one will be.
            host.at(t, ScriptHost::call([&m, a](ScriptHost& h) {
                        const Point p = m.game.gSetupButton ? button(m, a) : Point(55, 329);
                        h.at(h.time(), ScriptHost::click(p));
                    }));
            break;
        case 3:
            host.at(t, ScriptHost::key(character(a)));
            break;
        case 4:
            host.at(t, ScriptHost::dialogItem(a % 20));
            break;
        case 5: {
            std::string text;
            for (int n = b % 8; n > 0; --n) text += character(in.byte());
            host.at(t, ScriptHost::typeText(text));
            break;
        }
        case 6:
            t += a / 10.0;
            break;
        default:
            host.at(t, ScriptHost::click(inAimingBand(a, b)));
            break;
        }
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(std::span<const uint8_t>(data, size));
    GameMachine m(0.0);
    if (in.byte() % 2 == 1) m.host->files["KTscores"] = std::vector<uint8_t>(100, 'x');
    const double end = std::min(schedule(m, in) + afterLastAction, longestRun);

    GameInvariants invariants;
    m.host->onTick = [&] {
        const std::string broken = invariants.check(m.game);
        fuzzCheck(broken.empty(), "t=" + std::to_string(m.host->time()) + " " + broken);
        if (m.host->time() >= end) throw RunEnd{};
    };
    try {
        m.game.run();
    } catch (const RunEnd&) {
        // The time is up, the game quit, or the script named a missing dialog item.
    }
    return 0;
}
