// OptionsFuzz.cpp — the numbers that come from the command line and the environment:
// any arguments (the input split at zero bytes) give the options or one line saying
// what is wrong, the seconds within their ranges; any KT_AUTOCLICK or KT_WAV_START text
// gives a number in range or none. Never a throw or an undefined conversion.
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "app/Environment.h"
#include "app/ProgramEntry.h"
#include "headless/Snapshot.h"

namespace {

std::vector<std::string> argumentsOf(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"kiv-tesmarok", ""};
    for (size_t k = 0; k < size; ++k) {
        if (data[k] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[k]);
    }
    return args;
}

void checkOptions(const std::vector<std::string>& args) {
    const auto line = commandLine(args);
    if (const auto* error = std::get_if<std::string>(&line)) {
        fuzzCheck(!error->empty() && error->find('\n') == std::string::npos,
                  "a refusal is one line");
        return;
    }
    const ReplayOptions& o = std::get<CommandLine>(line).replay;
    fuzzCheck(!o.everyTicks || *o.everyTicks >= 1, "--every a tick or more");
    fuzzCheck(o.from >= 0 && o.from < 1e308, "--from a finite number of seconds");
    fuzzCheck(!(o.record && o.replay), "--record and --replay together");
    fuzzCheck(!o.overwrite || o.record, "--overwrite without --record");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> args = argumentsOf(data, size);
    checkOptions(args);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string c = text.substr(0, text.find('\0'));
    if (const auto delay = autoClickDelay(c.c_str()))
        fuzzCheck(*delay >= 0 && *delay <= longestAutoClick, "KT_AUTOCLICK range");
    if (const auto start = Snapshot::parseStart(c.c_str()))
        fuzzCheck(*start >= 0 && *start <= Snapshot::latestWavStart, "KT_WAV_START range");
    return 0;
}
