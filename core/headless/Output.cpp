// Output.cpp — writing a headless run's files, or ending it with the reason.
#include "headless/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "quickdraw/Png.h"

namespace Output {

namespace {
// Ends the whole process through std::exit, so code after a call to it can rely on success; locals
// of the callers are not destroyed on the way out.
[[noreturn]] void fail(const std::filesystem::path& path, const std::string& why) {
    std::fprintf(stderr, "kiv-tesmarok: cannot write %s: %s\n", path.string().c_str(), why.c_str());
    std::exit(failedStatus);
}
} // namespace

void makeDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // Looks the path up again even when no error came back, so something other than a directory at
    // that path still ends the run, with not_a_directory as the reason.
    if (!error && !std::filesystem::is_directory(directory, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) fail(directory, error.message());
}

void writePicture(const Screen& screen, const std::filesystem::path& path, int64_t scale) {
    std::string error;
    if (writePNG(screen, path.string(), scale, std::nullopt, &error)) return;
    // The writer's reason may start with the path already.
    const std::string named = path.string() + ": ";
    // fail prints the path itself, so "out/a.png: disk full" is cut to "disk full" to avoid naming
    // the file twice.
    fail(path, error.starts_with(named) ? error.substr(named.size()) : error);
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Streams report that they failed but not why; clearing errno first keeps a leftover value
    // from an earlier call from being printed as the reason.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a failure on the last bytes shows in the stream's state
    // before it is tested.
    out.close();
    if (!out) fail(path, errno != 0 ? std::strerror(errno) : "write failed");
}

} // namespace Output
