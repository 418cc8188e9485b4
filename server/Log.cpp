// Log.cpp — formatting and writing the operator's lines.
#include "server/Log.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Log {

namespace {

// Spaces, quotes, "=" and control bytes would upset the split into fields, and an empty value
// would vanish, so these take quotes; so does any byte from 0x7F up.
bool plain(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (c <= ' ' || c == '"' || c == '=' || c == '\\' || c >= 0x7F) return false;
    return true;
}

} // namespace

std::string value(const std::string& text) {
    if (plain(text)) return text;
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes of 0x80 and above pass through instead of comparing below ' '.
    // A newline becomes \x0a, which keeps an event on one line.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < ' ' || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void write(Level level, const char* event, std::initializer_list<Field> fields) {
    static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
    std::string line;
    if (journal) line = "<" + std::to_string(static_cast<int>(level)) + ">";
    line += event;
    for (const Field& f : fields) {
        line += ' ';
        line += f.first;
        line += '=';
        line += value(f.second);
    }
    line += '\n';
    // One write(2) of the line: stdio would split long lines between threads.
    for (size_t sent = 0; sent < line.size();) {
        // A short write goes on from where it stopped; an error drops the rest of the line without
        // telling the caller.
        const ssize_t n = ::write(2, line.data() + sent, line.size() - sent);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace Log
