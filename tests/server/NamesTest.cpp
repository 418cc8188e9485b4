// NamesTest.cpp — a submitted name is held to what the game's name dialog keeps.
#include <gtest/gtest.h>

#include "server/Names.h"

TEST(Names, ASubmittedNameIsCutAndKeptInTheScoreFilesCharacters) {
    struct Case {
        const char* sent;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"Ada", "Ada"},
        {"", ""},
        {"<b>x</b>'; DROP TABLE entries;--", "<b>x</b>'; DROP TAB"}, // 19 characters
        {"Zo\u00EB \u00A9", "Zo\u00EB \u00A9"},                      // in Mac OS Roman
        {"\u4E2D\u6587", "??"},                                      // as the game writes it
        {"tab\there", std::nullopt},
        {"bell\x07", std::nullopt},
        {"del\x7F", std::nullopt},
        {"c1\u0085", std::nullopt},
        {"bad\xC3", std::nullopt}, // malformed UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(Names::submitted(c.sent), c.kept);
    }
}
