// ScoreAnswerFuzz.cpp — a score server's answer on any bytes (the first byte picks the
// HTTP status): reading it never throws, only a body in the server's form is final, and
// what the player is shown is one short line.
#include <cstdint>
#include <string>

#include "Check.h"
#include "app/ScoreAnswer.h"
#include "app/ScoreClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static constexpr int statuses[] = {200, 201, 202, 302, 404, 413, 422, 429, 500, 503};
    const int status = statuses[data[0] % std::size(statuses)];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const ScoreClient::Told told = ScoreClient::tell(status, body);
    const bool entries = ScoreAnswer::entries(body).has_value();
    const bool refusal = ScoreAnswer::refusal(body).has_value();
    ScoreAnswer::waiting(body);
    fuzzCheck(told.final == ((status == 200 || status == 201)   ? entries
                             : (status == 413 || status == 422) ? refusal
                                                                : false),
              "only the server's form of a final status is final");
    const std::string shown = ScoreAnswer::oneLine(told.line);
    fuzzCheck(shown.size() <= ScoreAnswer::longestShown + 3, "what is shown is short");
    for (const char c : shown)
        fuzzCheck(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "what is shown is one line");
    return 0;
}
