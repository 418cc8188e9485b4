// NumberText.h — numbers as the program's diagnostic lines print them: the shortest text
// that reads back as the same value, with ".0" on whole numbers ("40.0", "0.25").
#pragma once

#include <string>

std::string shortest(double value);
std::string shortest(float value);
