// Quoted.cpp — names and values quoted for a one-line message.
#include "base/Quoted.h"

std::string inQuotes(std::string_view value) {
    std::string text = "\"";
    for (const char c : value) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return text + "\"";
}
