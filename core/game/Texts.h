// Texts.h — the game's own lines of text that are not the system's: the credit lines of
// the top lines and of the title, and the notice screen. Each is drawn centred on one
// line at 12 points and stays well under the screen's width.
#pragma once

#include <array>
#include <string_view>

#include "Version.h"

namespace Texts {

// Under the title on the top lines (v 36).
inline constexpr std::string_view topCredit = "Free software from the Kiv Tesmarok project";

// Under the spelled-out title (v 204).
inline constexpr std::string_view titleCredit = "Game and music by the Kiv Tesmarok team";

// The notice screen: four lines about the program (v 75, 90, 105, 120), then three on
// where its source lives and where problems go (v 142, 157, 172), then the prompt.
inline constexpr std::array<std::string_view, 4> noticeAbout = {
    Version::title,
    "An arcade game of missile defence",
    "This program is free: you may copy it",
    "and share it with anyone, free of charge.",
};
inline constexpr std::array<std::string_view, 3> noticeContact = {
    "Its source code is kept in the project's repository.",
    "Please report problems to the project's issue",
    "tracker, saying what you did and what you saw.",
};
inline constexpr std::string_view noticePrompt = "(press any mouse button to continue)";

} // namespace Texts
