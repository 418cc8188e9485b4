// Fatal.h — programming errors that must stop the program in every build.
#pragma once

#include <string>

// Writes "kiv-tesmarok: fatal: <message>" to standard error and aborts.
[[noreturn]] void ktFatal(const std::string& message);
