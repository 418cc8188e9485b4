// EnvironmentTest.cpp — the KT_* variables: each reaches its one field, unset ones leave
// the defaults, and the values that need reading are read as documented.
#include "app/Environment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The lookup stands in for the process environment, so no test has to set real variables. It
// answers nullptr for a name not in the map and "" for one set to nothing, which the reader tells
// apart. The pointers lead into the caller's map, which outlives the call.
Environment readFrom(const std::map<std::string, std::string>& variables) {
    return Environment::read([&](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    });
}

} // namespace

TEST(Environment, NothingSetAsksForNothing) {
    const Environment e = readFrom({});
    EXPECT_FALSE(e.snapshot.noPlay);
    EXPECT_FALSE(e.snapshot.debug);
    EXPECT_FALSE(e.snapshot.wavPath);
    EXPECT_FALSE(e.desktop.captureDirectory);
    EXPECT_FALSE(e.desktop.autoClickDelay);
    EXPECT_FALSE(e.desktop.latencyLog);
    // The watched rectangle has no unset state: its default is the whole screen, not an empty
    // rectangle.
    EXPECT_EQ(e.desktop.latencyWatch, Rect(0, 0, Screen::width, Screen::height));
    EXPECT_FALSE(e.desktop.audioLog);
    EXPECT_FALSE(e.desktop.tap);
}

TEST(Environment, EveryVariableReachesItsField) {
    // The values differ from field to field, so two variables swapped in the reader would show.
    // KT_NOPLAY and KT_AUDIOLOG are set to "" because for them being present is enough.
    const Environment e = readFrom({{"KT_NOPLAY", ""},
                                    {"KT_DEBUG", "1"},
                                    {"KT_WAV", "out.wav"},
                                    {"KT_WAV_START", "40"},
                                    {"KT_CAPTURE", "shots"},
                                    {"KT_AUTOCLICK", "2.5"},
                                    {"KT_LATENCYLOG", "lat.log"},
                                    {"KT_LATENCYWATCH", "10,20,30,40"},
                                    {"KT_AUDIOLOG", ""},
                                    {"KT_TAP", "tap.flac"}});
    EXPECT_TRUE(e.snapshot.noPlay) << "set, even to nothing";
    EXPECT_TRUE(e.snapshot.debug);
    EXPECT_EQ(e.snapshot.wavPath, "out.wav");
    EXPECT_EQ(e.snapshot.wavStart, 40.0);
    EXPECT_EQ(e.desktop.captureDirectory, std::filesystem::path("shots"));
    EXPECT_EQ(e.desktop.autoClickDelay, 2.5);
    EXPECT_EQ(e.desktop.latencyLog, "lat.log");
    EXPECT_EQ(e.desktop.latencyWatch, Rect(10, 20, 30, 40));
    EXPECT_TRUE(e.desktop.audioLog);
    EXPECT_EQ(e.desktop.tap, "tap.flac");
}

TEST(Environment, TheWavStartCountsOnlyWithAWavFile) {
    // 40 is a start that counts when KT_WAV is there, as the test above shows, so the 0.0 here
    // comes from the missing file alone.
    EXPECT_EQ(readFrom({{"KT_WAV_START", "40"}}).snapshot.wavStart, 0.0);
}

// Anything but a number of seconds from 0 to an hour is refused, and the reader clicks
// after 1 s: a delay of 1e300 would overflow the clock.
TEST(Environment, TheAutomaticClickWaitsTheGivenSecondsOrOne) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // An empty {} means refused. The whole text must be the number: "2s" fails for its tail and "
    // 2" for its leading space. Both ends of the range belong to it, so 0 and 3600 pass while -1
    // and 3600.5 do not.
    const Case cases[] = {{"2.5", 2.5},  {"3", 3.0},  {"0", 0.0}, {"3600", 3600.0},
                          {"word", {}},  {"", {}},    {"2s", {}}, {" 2", {}},
                          {"inf", {}},   {"nan", {}}, {"-1", {}}, {"1e300", {}},
                          {"3600.5", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(autoClickDelay(c.text), c.seconds);
        // The parser only says that it refused; the one second is put in by the reader. "word"
        // gives nullopt and then 1.0, but "0" stays 0.0, since value_or replaces only an absent
        // value.
        EXPECT_EQ(readFrom({{"KT_AUTOCLICK", c.text}}).desktop.autoClickDelay,
                  c.seconds.value_or(1.0));
    }
}

// A start the run would never finish its recording from is refused like a word: no WAV.
TEST(Environment, AWavStartTheRunCannotRecordFromRecordsNothing) {
    // 200 is a proper number and still refused, so the limit lies somewhere from 108, accepted
    // below, up to 200. A bad start drops the path itself and does not fall back to a start of 0.
    for (const char* start : {"200", "abc", "-1", "1e300"}) {
        SCOPED_TRACE(start);
        EXPECT_FALSE(readFrom({{"KT_WAV", "out.wav"}, {"KT_WAV_START", start}}).snapshot.wavPath);
    }
    EXPECT_EQ(readFrom({{"KT_WAV", "out.wav"}, {"KT_WAV_START", "108"}}).snapshot.wavStart, 108.0);
}

TEST(Environment, TheWatchedRectangleIsFourNumbersKeptOnTheScreen) {
    const Rect whole(0, 0, Screen::width, Screen::height);
    struct Case {
        const char* text;
        Rect watch;
    };
    // Text that is not four numbers gives the whole screen, as unset does. Four numbers are cut to
    // the screen one by one: in "100,100,600,50" only 600 is too large and becomes 512, while the
    // last number stays 50 although it is less than the second, neither swapped nor raised.
    const Case cases[] = {
        {nullptr, whole},         {"1,2,3,4", Rect(1, 2, 3, 4)},
        {"-5,-5,600,400", whole}, {"100,100,600,50", Rect(100, 100, 512, 50)},
        {"1,2,3", whole},         {"a,b,c,d", whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(unset)" : c.text);
        EXPECT_EQ(latencyWatch(c.text), c.watch);
    }
}

// The XDG rule for the data directory: XDG_DATA_HOME only when it is an absolute path.
TEST(Environment, TheDataHomeFollowsTheXdgRule) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::filesystem::path> dataHome;
    };
    // An empty or relative XDG_DATA_HOME counts as unset, and the answer is then built from HOME.
    // HOME must be absolute as well: with "relative-home" or nothing there is no data directory at
    // all, rather than one below the working directory.
    const Case cases[] = {
        {"/data", "/home/ada", "/data"},
        {nullptr, "/home/ada", "/home/ada/.local/share"},
        {"", "/home/ada", "/home/ada/.local/share"},
        {"relative/share", "/home/ada", "/home/ada/.local/share"},
        {"", nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
        {"", "relative-home", std::nullopt},
    };
    for (const Case& c : cases) {
        // Either pointer may be null, and a std::string must not be built from a null pointer, so
        // both are replaced for the label.
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " +
                     (c.home ? c.home : "(unset)"));
        EXPECT_EQ(dataHome(c.xdg, c.home), c.dataHome);
    }
}

// A path variable set but empty is said in one line and asks for nothing.
TEST(Environment, AnEmptyPathIsSaidAndAsksForNothing) {
    ::testing::internal::CaptureStderr();
    // The messages are written during the read itself, so the capture has to be running already.
    // For these two an empty value means nothing asked for, unlike KT_NOPLAY, which an empty value
    // turns on.
    const Environment e = readFrom({{"KT_CAPTURE", ""}, {"KT_TAP", ""}});
    EXPECT_FALSE(e.desktop.captureDirectory);
    EXPECT_FALSE(e.desktop.tap);
    // The whole text is compared, which fixes the order of the two lines too and lets no third one
    // through. Fetching it also ends the capture, so it can be done only once.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kiv-tesmarok: KT_CAPTURE is set but empty; no picture is captured\n"
              "kiv-tesmarok: KT_TAP is set but empty; no sound is recorded\n");
}
