// NumberText.cpp — the shortest round-trip text of a number.
#include "base/NumberText.h"

#include <charconv>
#include <cmath>

namespace {

template <typename Float> std::string shortestOf(Float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string s(buffer, result.ptr);
    // Whole numbers come out of to_chars bare, so 40 becomes "40.0". Text with an exponent stays
    // as it is, and so do infinities and NaN.
    if (std::isfinite(value) && s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

} // namespace

std::string shortest(double value) { return shortestOf(value); }
// Kept apart from the double overload because widening first would lengthen the text: 0.1f gives
// "0.1" here.
std::string shortest(float value) { return shortestOf(value); }
