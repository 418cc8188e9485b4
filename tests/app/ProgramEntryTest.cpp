// ProgramEntryTest.cpp — the command line: its modes, its recording and replay options,
// what it refuses, and a usage text that names every option and variable the manual does.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/ProgramEntry.h"
#include "support/WholeFile.h"

namespace {
using Mode = CommandLine::Mode;

// A request without --2x expects scale 1 and one with it expects 2. Left out, `replay` is a
// default ReplayOptions, so a row without replay options also states that none were picked up.
CommandLine snapshotOf(std::string directory, int scale, ReplayOptions replay = {}) {
    return CommandLine{Mode::snapshot, SnapshotRequest{std::move(directory), scale}, replay};
}

// The empty braces leave the snapshot request unset: a desktop line carries its replay options and
// no snapshot.
CommandLine desktopWith(ReplayOptions replay) { return CommandLine{Mode::desktop, {}, replay}; }

// Help and version drop what else was read: "--snapshot out --help" must equal a bare help line,
// with neither the snapshot request nor any replay options left in it.
CommandLine only(Mode mode) { return CommandLine{mode, std::nullopt, {}}; }

// Arguments and what they read as: a command line, or the one line that says what is wrong.
struct Case {
    // The program's own name comes first, as in argv, so the options start at index 1.
    std::vector<std::string> args;
    // The order of the alternatives matters: expectLines compares their indexes with those of the
    // result of commandLine().
    std::variant<CommandLine, std::string> line;
};

// Runs a table of rows through commandLine(). It returns void because ASSERT_EQ leaves the
// function with a plain return; a row of the wrong kind therefore ends its table, while a wrong
// value of the right kind lets the later rows run.
void expectLines(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // All tables fail at the same lines of this helper, so the arguments in the trace are what
        // tells the rows apart.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto line = commandLine(c.args);
        // This has to come before the std::get calls below, which throw when the variant holds the
        // other alternative.
        ASSERT_EQ(line.index(), c.line.index());
        if (const auto* want = std::get_if<std::string>(&c.line))
            EXPECT_EQ(std::get<std::string>(line), *want);
        else
            EXPECT_TRUE(std::get<CommandLine>(line) == std::get<CommandLine>(c.line));
    }
}
} // namespace

// Options count in any order, and of two --snapshot the first wins. Help wins over a snapshot but
// not over an unknown option, even one that follows it, so the whole line is read before the mode
// is settled.
TEST(ProgramEntry, ChoosesTheModeFromTheArguments) {
    const std::vector<Case> cases = {
        {{"kt"}, CommandLine{}},
        {{"kt", "--snapshot", "out"}, snapshotOf("out", 1)},
        {{"kt", "--2x", "--snapshot", "out"}, snapshotOf("out", 2)},
        {{"kt", "--snapshot", "out", "--2x"}, snapshotOf("out", 2)},
        {{"kt", "--snapshot", "a", "--snapshot", "b"}, snapshotOf("a", 1)},
        {{"kt", "--help"}, only(Mode::help)},
        {{"kt", "-h"}, only(Mode::help)},
        {{"kt", "--snapshot", "out", "--help"}, only(Mode::help)},
        {{"kt", "--version"}, only(Mode::version)},
        {{"kt", "-V"}, only(Mode::version)},
        // What it refuses: one line, which the program follows with the usage.
        {{"kt", "--snapshot"}, std::string("--snapshot needs a value")},
        {{"kt", "--snapshot", "--2x"}, std::string("--snapshot needs a value")},
        {{"kt", "--snapshot", "--help"}, std::string("--snapshot needs a value")},
        {{"kt", "--bogus"}, std::string("unknown option \"--bogus\"")},
        {{"kt", "--other", "x"}, std::string("unknown option \"--other\"")},
        {{"kt", "--help", "--bogus"}, std::string("unknown option \"--bogus\"")},
        {{"kt", "--2x"}, std::string("--2x goes with --snapshot")},
    };
    expectLines(cases);
}

// GNU's forms: "--name=value" reads as "--name value", "--" ends the options, and a
// recording named on its own (as a file manager passes it) is replayed as --replay's is.
TEST(ProgramEntry, ReadsGnuFormsAndARecordingNamedOnItsOwn) {
    auto replaying = [](std::string file) {
        ReplayOptions o;
        o.replay = std::move(file);
        return o;
    };
    // The value starts after the first "=", so "--snapshot=a=b" names "a=b". An empty value
    // written with "=" is accepted, unlike a missing one. A lone "-" is a recording's name, while
    // "-x" is an unknown option.
    const std::vector<Case> cases = {
        {{"kt", "--snapshot=out"}, snapshotOf("out", 1)},
        {{"kt", "--snapshot=a=b", "--2x"}, snapshotOf("a=b", 2)},
        {{"kt", "--record=a.ktreplay", "--overwrite"}, desktopWith([] {
             ReplayOptions o;
             o.record = "a.ktreplay";
             o.overwrite = true;
             return o;
         }())},
        {{"kt", "--replay=a", "--snapshot=out", "--at=62.5"},
         snapshotOf("out", 1,
                    [] {
                        ReplayOptions o;
                        o.replay = "a";
                        // Seconds become ticks at 60 a second: 62.5 * 60 = 3750.
                        o.atTick = 3750;
                        return o;
                    }())},
        {{"kt", "game.ktreplay"}, desktopWith(replaying("game.ktreplay"))},
        {{"kt", "game.ktreplay", "--snapshot", "out"},
         snapshotOf("out", 1, replaying("game.ktreplay"))},
        {{"kt", "--", "--odd.ktreplay"}, desktopWith(replaying("--odd.ktreplay"))},
        {{"kt", "-"}, desktopWith(replaying("-"))},
        {{"kt", "--snapshot="}, snapshotOf("", 1)},
        {{"kt", "--2x=yes", "--snapshot", "o"}, std::string("--2x takes no value")},
        {{"kt", "--help=all"}, std::string("--help takes no value")},
        {{"kt", "--bogus=1"}, std::string("unknown option \"--bogus\"")},
        {{"kt", "-x"}, std::string("unknown option \"-x\"")},
        {{"kt", "a", "b"}, std::string("one recording at a time, not also \"b\"")},
        {{"kt", "--replay", "a", "b"}, std::string("one recording at a time, not also \"b\"")},
        {{"kt", "b", "--replay", "a"}, std::string("one recording at a time, not also \"a\"")},
        {{"kt", "--every=1", "a"}, std::string("--every goes with --replay and --snapshot")},
    };
    expectLines(cases);
}

// A following word that starts with "--" is not taken as a value, so "--record --replay a" lacks
// one; "-1" is taken and then refused as a number. Options that are sound alone are still refused
// when the one they depend on is absent or another excludes them.
TEST(ProgramEntry, ReadsTheRecordingAndReplayOptionsOrSaysWhatIsWrong) {
    // Each row changes a fresh default ReplayOptions, so it names just the fields its arguments
    // should set.
    auto with = [](auto set) {
        ReplayOptions o;
        set(o);
        return o;
    };
    const std::vector<Case> cases = {
        {{"kt", "--record", "a.ktreplay"},
         desktopWith(with([](ReplayOptions& o) { o.record = "a.ktreplay"; }))},
        {{"kt", "--replay", "a", "--snapshot", "out", "--every", "10"},
         snapshotOf("out", 1, with([](ReplayOptions& o) {
                        o.replay = "a";
                        // 10 seconds * 60 ticks = 600.
                        o.everyTicks = 600;
                    }))},
        {{"kt", "--replay", "a", "--snapshot", "out", "--every", "0.0167"},
         snapshotOf("out", 1, with([](ReplayOptions& o) {
                        o.replay = "a";
                        // 0.0167 * 60 = 1.002, which comes down to one tick, the smallest step.
                        // The 0.01 refused below would be 0.6 of a tick; rounding it to the
                        // nearest tick before the check would wrongly let it in.
                        o.everyTicks = 1;
                    }))},
        {{"kt", "--from", "62.5", "--replay", "a"}, desktopWith(with([](ReplayOptions& o) {
             o.replay = "a";
             // Kept in seconds as typed, unlike --at and --every, which are stored as ticks.
             o.from = 62.5;
         }))},
        {{"kt", "--score-server", "https://scores.example", "--record", "a"},
         desktopWith(with([](ReplayOptions& o) {
             o.scoreServer = "https://scores.example";
             o.record = "a";
         }))},
        {{"kt", "--replay"}, std::string("--replay needs a value")},
        {{"kt", "--score-server"}, std::string("--score-server needs a value")},
        {{"kt", "--score-server", "--record", "a"}, std::string("--score-server needs a value")},
        {{"kt", "--record", "--replay", "a"}, std::string("--record needs a value")},
        {{"kt", "--replay", "a", "--snapshot", "o", "--every", "0"},
         std::string("--every needs a number of seconds, a tick (1/60) or more, not \"0\"")},
        {{"kt", "--replay", "a", "--snapshot", "o", "--every", "0.01"}, // below a tick
         std::string("--every needs a number of seconds, a tick (1/60) or more, not \"0.01\"")},
        {{"kt", "--replay", "a", "--snapshot", "o", "--every", "ten"},
         std::string("--every needs a number of seconds, a tick (1/60) or more, not \"ten\"")},
        {{"kt", "--replay", "a", "--snapshot", "o", "--at", "x"},
         std::string("--at needs a number of seconds, not \"x\"")},
        {{"kt", "--replay", "a", "--at", "10"},
         std::string("--at goes with --replay and --snapshot")},
        // A line break in a value stays out of the one line that refuses it.
        {{"kt", "--replay", "a", "--from", "1\n2"},
         std::string("--from needs a number of seconds, not \"1?2\"")},
        {{"kt", "--record", "a", "--overwrite"}, desktopWith(with([](ReplayOptions& o) {
             o.record = "a";
             o.overwrite = true;
         }))},
        {{"kt", "--overwrite"}, std::string("--overwrite goes with --record")},
        {{"kt", "--replay", "a", "--from", "-1"},
         std::string("--from needs a number of seconds, not \"-1\"")},
        {{"kt", "--record", "a", "--replay", "b"},
         std::string("--record and --replay exclude each other")},
        {{"kt", "--replay", "a", "--every", "10"},
         std::string("--every goes with --replay and --snapshot")},
        {{"kt", "--from", "0"}, std::string("--from goes with --replay")},
        // What the others would leave unused is refused rather than ignored.
        {{"kt", "--replay", "a", "--snapshot", "o", "--from", "3"},
         std::string("--from goes with --replay in the window, not --snapshot")},
        {{"kt", "--replay", "a", "--snapshot", "o", "--every", "1", "--at", "3"},
         std::string("--every and --at exclude each other")},
        {{"kt", "--record", "a", "--snapshot", "out"},
         std::string("--record goes with the desktop game, not --snapshot")},
        {{"kt", "--score-server", "https://s", "--replay", "a"},
         std::string("--score-server goes with the desktop game, not --replay or --snapshot")},
        {{"kt", "--snapshot", "out", "--score-server", "https://s"},
         std::string("--score-server goes with the desktop game, not --replay or --snapshot")},
    };
    expectLines(cases);
}

// The manual page's options (.BI/.BR \-\-name) and environment variables (KT_..., the
// SDL and XDG ones) each have their line in the usage.
TEST(ProgramEntry, UsageNamesEveryOptionAndVariableOfTheManual) {
    const std::string text = wholeFile(std::string(KT_SOURCE_DIR) + "/packaging/kiv-tesmarok.6");
    ASSERT_FALSE(text.empty()) << "cannot read the manual page";
    // A set, so a name the manual repeats is checked once.
    std::set<std::string> names;
    // The run of characters from `at` that `part` accepts.
    auto run = [&text](size_t at, auto part) {
        // Stops at the end of the text, and gives an empty string when the first character is
        // already refused.
        size_t end = at;
        while (end < text.size() && part(text[end])) ++end;
        return text.substr(at, end - at);
    };
    // Digits are needed for "--2x". A hyphen or backslash ends the run, so "\-\-score\-server"
    // yields "--score", which the search in the usage finds as the beginning of the longer name.
    auto lower = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    auto upper = [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; };
    // The C++ literal stands for the four characters \-\- of the page, hence at + 4. A bare "--"
    // with no name after it gives an empty run and is skipped.
    for (size_t at = text.find("\\-\\-"); at != std::string::npos; at = text.find("\\-\\-", at + 1))
        if (const std::string name = run(at + 4, lower); !name.empty()) names.insert("--" + name);
    for (const char* prefix : {"KT_", "SDL_", "XDG_"})
        for (size_t at = text.find(prefix); at != std::string::npos;
             at = text.find(prefix, at + 1)) {
            // The run starts at the prefix itself, so the name keeps it.
            const std::string name = run(at, upper);
            const bool cmakes = at > 0 && text[at - 1] == '@'; // filled in by CMake
            // A capital or underscore just before means the prefix was found inside a longer name,
            // as SDL_ would be in "MY_SDL_X". Testing at == 0 first keeps the index from going
            // below the start of the text.
            if (!cmakes && (at == 0 || !upper(text[at - 1]))) names.insert(name);
        }
    // Guards the loop below, which would pass without checking anything if a change in the page's
    // markup made the searches find nothing.
    ASSERT_GT(names.size(), 15u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The space in front makes the name begin a word in the usage, so a match in the middle of
        // another word does not count.
        EXPECT_NE(usage().find(" " + name), std::string::npos);
    }
}
