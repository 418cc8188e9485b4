// Pages.cpp — JSON and HTML written by hand: a few fixed shapes, no library needed.
#include "server/Pages.h"

#include <ctime>

namespace Pages {

namespace {

std::string date(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    // gmtime_r fills the caller's own buffer, so threads do not share one; the date is the UTC
    // day.
    gmtime_r(&t, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// The recorded second its game begins in, where a watch link starts the recording.
int64_t fromSecond(const Entry& e) { return e.claim.startTick / 60; }

// Only the name goes through jsonString(). e.replay is put in as it is, so it must hold nothing
// JSON would need escaped. "from" rounds down: a startTick of 3659 gives 3659 / 60 = 60, so
// playback begins at the game's start or less than a second before it.
std::string entryJson(const Entry& e) {
    const Claim& c = e.claim;
    return "{\"rank\":" + std::to_string(e.rank) + ",\"name\":" + jsonString(c.name) +
           ",\"score\":" + std::to_string(c.score) + ",\"wave\":" + std::to_string(c.wave) +
           ",\"players\":" + std::to_string(c.players) + ",\"player\":" + std::to_string(c.player) +
           ",\"game\":" + std::to_string(c.game) + ",\"date\":\"" + date(e.acceptedAt) +
           "\",\"replay\":\"" + e.replay + "\",\"from\":" + std::to_string(fromSecond(e)) + "}";
}

std::string list(const std::vector<Entry>& entries) {
    std::string out = "[";
    for (const Entry& e : entries) {
        // More than the opening bracket means an entry is already there, so the comma goes before
        // each but the first; no entries give "[]".
        if (out.size() > 1) out += ',';
        out += entryJson(e);
    }
    return out + "]";
}

} // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c == '<') {
            out += "\\u003c"; // never a closing script tag, wherever the JSON lands
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Works byte by byte on the input, never on its own output, so the "&" of an entity it wrote is
// not escaped again. Both kinds of quote are covered, which lets the result stand inside an
// attribute too.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                // to_string takes c as an integer, so a tab becomes "&#9;" rather than a raw byte.
                out += "&#" + std::to_string(c) + ";";
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string submitted(const std::string& sha, const std::vector<Entry>& entries) {
    return "{\"replay\":\"" + sha + "\",\"entries\":" + list(entries) + "}";
}

std::string scores(const std::vector<Entry>& top, const std::optional<Entry>& you) {
    // A missing entry is written as null, so the key "you" is there either way.
    return "{\"top\":" + list(top) + ",\"you\":" + (you ? entryJson(*you) : "null") + "}";
}

std::string refusal(const std::string& reason, const std::string& detail) {
    return "{\"refusal\":" + jsonString(reason) + ",\"detail\":" + jsonString(detail) + "}";
}

std::string table(const std::vector<Entry>& top) {
    std::string rows;
    for (const Entry& e : top) {
        const Claim& c = e.claim;
        // The link is an HTML attribute, so its "&" is written "&amp;" and the browser follows
        // "&from=". As in entryJson(), e.replay goes in unescaped.
        rows += "<tr><td>" + std::to_string(e.rank) + "</td><td>" + htmlEscaped(c.name) +
                "</td><td>" + std::to_string(c.score) + "</td><td>" + std::to_string(c.wave) +
                "</td><td>" + std::to_string(c.players) + "</td><td>" + date(e.acceptedAt) +
                "</td><td><a href=\"/?replay=/api/replays/" + e.replay +
                "&amp;from=" + std::to_string(fromSecond(e)) + "\">watch</a></td></tr>\n";
    }
    // The raw string ends at the first )" in it, so the page's text must not contain that pair.
    return R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>KIV TESMAROK world high scores</title>
<style>body{font-family:sans-serif;max-width:44em;margin:2em auto}td,th{padding:.2em .8em;text-align:right}td:nth-child(2),th:nth-child(2){text-align:left}</style>
</head><body>
<h1>KIV TESMAROK world high scores</h1>
<p>Every score here was replayed by this server from the game's recording, with the
game's own rules: the recorded input, given to the same program, made exactly this score.
That is what the proof covers. It cannot tell whether a person or a program moved the
mouse. Each game is here once, for the first recording that proved it: the server knows a
game by what it is, the state of the game's random numbers at its start and everything the
game received from its first tick to its last, so the same game sent again, by anyone,
under another name, with another start time or cut into another file, adds nothing.
"watch" plays the recording in the page from that game's start.</p>
<table><thead><tr><th>#</th><th>Name</th><th>Score</th><th>Wave</th><th>Players</th><th>Date</th><th></th></tr></thead>
<tbody>
)" + rows + "</tbody></table>\n</body></html>\n";
}

} // namespace Pages
