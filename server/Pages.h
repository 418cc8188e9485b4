// Pages.h — the table as the world reads it: JSON for programs, a plain HTML page for
// people (every name escaped), and the answer to a submitted recording.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/Store.h"

namespace Pages {

std::string jsonString(const std::string& text);
std::string htmlEscaped(const std::string& text);

// {"entries":[...]} for a submitted recording.
std::string submitted(const std::string& sha, const std::vector<Entry>& entries);
// {"top":[...],"you":{...}|null}
std::string scores(const std::vector<Entry>& top, const std::optional<Entry>& you);
// {"refusal":"REASON","detail":"..."}
std::string refusal(const std::string& reason, const std::string& detail);
// The page at /scores.
std::string table(const std::vector<Entry>& top);

} // namespace Pages
