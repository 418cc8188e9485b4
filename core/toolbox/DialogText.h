// DialogText.h — the text work of dialogs, free of drawing: characters as the user
// counts them (Unicode code points of the UTF-8 text), word wrap for static texts and
// the editing keys of the edit field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/Dialog.h"

int64_t characterCount(std::string_view text);
// The first `count` characters (all of them when count is larger; none when negative).
std::string_view firstCharacters(std::string_view text, int64_t count);

// The text with every "^0" replaced by param0 (param0 itself is not searched).
std::string substituteParam0(std::string_view text, std::string_view param0);

using TextWidth = std::function<int64_t(std::string_view)>;

// Lines filled greedily up to maxWidth. Words are split at every space, so two spaces
// in a row keep an empty word and stay two spaces inside a line; a word too wide for
// any line stands alone and unbroken.
std::vector<std::string> wrapLines(std::string_view text, int64_t maxWidth, const TextWidth& width);

// Key codes the edit field knows.
inline constexpr uint8_t enterKey = 3;
inline constexpr uint8_t backspaceKey = 8;
inline constexpr uint8_t returnKey = 13;
inline constexpr uint8_t leftArrowKey = 28;
inline constexpr uint8_t rightArrowKey = 29;
inline constexpr uint8_t deleteCode = 127;

struct EditField {
    std::string text;
    TextSelection selection;
    bool operator==(const EditField&) const = default;
};

// The field after one key: arrows move the caret, backspace removes the selection or
// the character before the caret, other control keys change nothing, and any other
// byte c replaces the selection by the character U+00c.
EditField editField(const EditField& field, uint8_t key);
