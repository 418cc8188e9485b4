// Log.h — the operator's log: one line per event on standard error, as key=value
// fields (logfmt), which journald keeps line by line and log tools split. Under
// systemd (JOURNAL_STREAM set) each line starts with its syslog priority, "<6>", so
// that the journal files errors as errors.
//
//   Log::write(Log::info, "request", {{"method", "GET"}, {"path", "/scores"}, {"status", "200"}});
//   -> request method=GET path=/scores status=200
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace Log {

enum Level { error = 3, warning = 4, info = 6 };

using Field = std::pair<const char*, std::string>;

// One whole line, written at once, so that lines from several threads never mix.
void write(Level level, const char* event, std::initializer_list<Field> fields);

// The text as one field's value: as it is when it is a plain word, else quoted.
std::string value(const std::string& text);

} // namespace Log
