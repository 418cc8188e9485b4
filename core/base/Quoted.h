// Quoted.h — a name or value as one line of a message shows it: in double quotes, a
// control character (a line break typed into a file name, say) as "?", so that the
// message stays one line whatever the name holds.
//
//   std::fprintf(stderr, "kiv-tesmarok: %s: cannot be opened\n", inQuotes(path).c_str());
#pragma once

#include <string>
#include <string_view>

std::string inQuotes(std::string_view value);
