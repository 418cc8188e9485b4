// Verdict.cpp — the child's report, written and read back.
#include "server/Verdict.h"

#include <algorithm>
#include <sstream>

namespace {

// Each byte is taken as unsigned char, so one above 127 still shifts down to an index from 0 to
// 15. The letter K is 0x4b: its halves 4 and 11 come out as "4b".
std::string hex(const std::string& text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Accepts just what hex writes: whole pairs of digits, letters in lower case. Bytes are appended
// to out as they are read, so after false it may hold the first part of a name and must be
// dropped.
bool unhex(const std::string& text, std::string& out) {
    if (text.size() % 2 != 0) return false;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
    }
    return true;
}

// A reason of several words ("too long") as one word of the lines, and back.
std::string oneWord(std::string text, char from, char to) {
    // Every match is replaced, so a reason with an underscore of its own would come back with a
    // space in its place.
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// "-" when the game asked for no name, "=" for an empty one, else the name in hex.
std::string nameField(const std::optional<std::string>& name) {
    if (!name) return "-";
    return name->empty() ? "=" : hex(*name);
}

} // namespace

std::string Verdict::lines() const {
    std::ostringstream out;
    for (size_t i = 0; i < games.size(); ++i) {
        const auto& g = games[i];
        // A game that has no key gets "-", which parse turns away because a key must be 64
        // characters long.
        out << "game " << g.startTick << ' ' << g.endTick << ' '
            << (i < keys.size() ? keys[i] : "-") << '\n';
        for (const auto& p : g.players)
            out << "player " << p.score << ' ' << p.wave << ' ' << nameField(p.name) << '\n';
    }
    if (refusal.empty())
        out << "ok " << ticks << '\n';
    else
        out << "refused " << oneWord(refusal, ' ', '_') << ' ' << detail << '\n';
    return out.str();
}

Verdict Verdict::parse(const std::string& lines) {
    Verdict v;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "game") {
            FinishedGames::Finished g;
            std::string key;
            if (!(words >> g.startTick >> g.endTick >> key) || key.size() != 64) break;
            v.games.push_back(g);
            v.keys.push_back(key);
        } else if (word == "player" && !v.games.empty() && v.games.back().players.size() < 2) {
            // A player belongs to the last game read. One before any game, or a third for the same
            // game, misses this branch and ends the reading.
            FinishedGames::Player p;
            std::string name;
            if (!(words >> p.score >> p.wave >> name)) break;
            if (name != "-") {
                p.name.emplace();
                if (name != "=" && !unhex(name, *p.name)) break;
            }
            v.games.back().players.push_back(p);
        } else if (word == "ok" && words >> v.ticks) {
            return v;
        } else if (word == "refused" && words >> v.refusal) {
            v.refusal = oneWord(v.refusal, '_', ' ');
            std::getline(words >> std::ws, v.detail);
            // A refusal carries no games, even when game lines came before it.
            v.games.clear();
            v.keys.clear();
            return v;
        } else {
            break;
        }
    }
    // Reached by a malformed line, or by text that ends without "ok" or "refused". The games read
    // so far are dropped with v, so half a report never passes for a whole one.
    return refused("limits", "the verifier stopped before it was done");
}
