// DialogText.cpp — characters, word wrap and edit-field keys.
#include "toolbox/DialogText.h"

#include "quickdraw/Utf8.h"
#include "toolbox/MacRoman.h"

#include <algorithm>

namespace {

// UTF-8 continuation bytes have the top bits 10, so each byte that fails this test starts a
// character.
bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Byte offset where character `index` starts; the text's size past the last one.
size_t characterOffset(std::string_view text, int64_t index) {
    size_t at = 0;
    // Only starting bytes are counted. In "aéb", index 2 skips the second byte of "é" and gives
    // offset 3. A negative index never matches and would yield the whole size, so callers clamp at
    // 0 first.
    for (int64_t seen = 0; at < text.size(); ++at) {
        if (continuesCharacter(text[at])) continue;
        if (seen == index) return at;
        ++seen;
    }
    return text.size();
}

// The character of a key byte (the machine's keys speak Mac OS Roman), in UTF-8.
std::string characterForKey(uint8_t key) {
    std::string character;
    Utf8::append(character, MacRoman::table[key]);
    return character;
}

// The views point into text, which must outlive them. There is one more word than there are
// spaces, so an empty text gives one empty word.
std::vector<std::string_view> splitAtSpaces(std::string_view text) {
    std::vector<std::string_view> words;
    for (size_t start = 0;;) {
        const size_t space = text.find(' ', start);
        // When no space is left, the length is far too large and substr cuts it at the end of the
        // text.
        words.push_back(text.substr(start, space - start));
        if (space == std::string_view::npos) return words;
        start = space + 1;
    }
}

} // namespace

int64_t characterCount(std::string_view text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return !continuesCharacter(c); });
}

std::string_view firstCharacters(std::string_view text, int64_t count) {
    return text.substr(0, characterOffset(text, std::max<int64_t>(count, 0)));
}

std::string substituteParam0(std::string_view text, std::string_view param0) {
    std::string result;
    for (size_t start = 0;;) {
        const size_t found = text.find("^0", start);
        result += text.substr(start, found - start);
        if (found == std::string_view::npos) return result;
        result += param0;
        start = found + 2;
    }
}

// With one unit per character and a maximum of 5, "ab cd ef" gives "ab cd" and then "ef", because
// adding the third word would make 8.
std::vector<std::string> wrapLines(std::string_view text, int64_t maxWidth,
                                   const TextWidth& width) {
    std::vector<std::string> lines;
    std::string line;
    for (std::string_view word : splitAtSpaces(text)) {
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        // An empty line is never pushed here, so a too-wide first word has no blank line before
        // it. An empty line also takes the next word without a space, which drops a space at the
        // start of the text.
        if (!line.empty() && width(candidate) > maxWidth) {
            lines.push_back(line);
            candidate = word;
        }
        line = std::move(candidate);
    }
    // The last line is still unfinished when the words run out. Pushing it unconditionally means
    // an empty text gives one empty line.
    lines.push_back(line);
    return lines;
}

EditField editField(const EditField& field, uint8_t key) {
    const std::string_view text = field.text;
    const int64_t count = characterCount(text);
    // The stored selection may reach past the text, so both ends are brought into range before
    // they are used as positions.
    const int64_t n = std::clamp<int64_t>(field.selection.lower, 0, count);
    const int64_t m = std::clamp<int64_t>(field.selection.upper, 0, count);
    const bool empty = n == m;
    // The text with characters from..to-1 replaced, and the caret after the insertion.
    auto replaced = [&](int64_t from, int64_t to, const std::string& insertion) {
        // Replacing 1 to 3 of "abcd" by "X" gives "aXd" with the caret at 2.
        std::string result(text.substr(0, characterOffset(text, from)));
        result += insertion;
        result += text.substr(characterOffset(text, to));
        const int64_t caret = from + characterCount(insertion);
        return EditField{result, TextSelection{caret, caret}};
    };
    auto caretAt = [&](int64_t caret) {
        return EditField{field.text, TextSelection{caret, caret}};
    };

    switch (key) {
    case rightArrowKey:
        // With a selection, an arrow only collapses it to the end on its side: from 2 to 5, right
        // gives 5 and left gives 2. Only a bare caret moves by one.
        return caretAt(empty ? std::min(m + 1, count) : m);
    case leftArrowKey:
        return caretAt(empty ? std::max<int64_t>(n - 1, 0) : n);
    case backspaceKey:
        if (!empty) return replaced(n, m, "");
        return n == 0 ? field : replaced(n - 1, n, "");
    default:
        // Return and Enter are below 32 too, so they leave the field as it was. The arrows and
        // backspace never get here, since their cases come first.
        if (key < 32 || key == deleteCode) return field;
        return replaced(n, m, characterForKey(key));
    }
}
