// ScoreAnswer.h — what a world score server's answer says, read strictly: only a body in
// the server's JSON form counts as an answer, so a captive portal's page, random bytes or
// a half-sent body is no answer at all and the run goes again. Nothing here throws.
//
//   std::optional<std::vector<ScoreAnswer::Entry>> entries = ScoreAnswer::entries(body);
//   std::optional<std::string> why = ScoreAnswer::refusal(body);
//   std::string shown = ScoreAnswer::oneLine(text); // what may reach the terminal
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ScoreAnswer {

// The most of an answer the client reads: the server's answers are a few hundred bytes.
inline constexpr size_t largestAnswer = 64 * 1024;
// The most of the server's words shown on one line.
inline constexpr size_t longestShown = 160;

struct Entry {
    int64_t rank = 0;
    int64_t score = 0;
    int64_t wave = 0;
    std::string name;
};

// The entries of {"entries":[{"rank":R,"score":S,"name":"N","wave":W,...},...],...}, every
// field of an entry there with its type; none for anything else, or a body that is not
// one whole JSON object.
std::optional<std::vector<Entry>> entries(std::string_view body);
// The "detail" of {"refusal":R,"detail":D} or {"error":R,"detail":D} (or R itself when
// there is no detail); none when the body is not one of those.
std::optional<std::string> refusal(std::string_view body);
// The "status" of {"status":"queued"|"verifying",...}; none otherwise.
std::optional<std::string> waiting(std::string_view body);

// The text made safe for one line of a terminal: control characters and line breaks as
// spaces, cut to longestShown bytes (at a character's start) with "..." after a cut.
std::string oneLine(std::string_view text);

} // namespace ScoreAnswer
