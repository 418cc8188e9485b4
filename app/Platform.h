// Platform.h — what the desktop host needs of the system besides SDL2: a monotonic clock,
// reading a file whole and putting a file's bytes safely on storage. Only the storage
// flush differs between systems. Nothing here throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

// Seconds since a fixed point (on Linux the system's uptime); never jumps with the
// wall clock.
double uptimeSeconds();

// Why a file could not be read, as the game must take it: `absent` means there is no file
// to lose (the game creates one), `unreadable` that one is there but cannot be read (the
// game reports it and writes nothing over it).
enum class ReadFailure { absent, unreadable };

// The one mapping from a system error to that answer. Only "no such file" (ENOENT) and "a
// part of the path is not a directory" (ENOTDIR: a file stands where a directory should,
// so nothing can be below it) are absent; everything else (a directory in the file's
// place, no permission, an input/output error, too many open files...) is unreadable.
ReadFailure readFailureOf(std::error_code error);

struct FileRead {
    std::optional<ReadFailure> failure; // none: the bytes are the whole file
    std::vector<uint8_t> bytes;
};

// The whole file at `path`, or why it could not be opened or read through.
FileRead readWholeFile(const std::filesystem::path& path);

// Replaces the file at `path` with `bytes` so that a reader sees either the old content
// or the whole new one, never a torn file: the bytes go to a temporary file in the same
// directory, are flushed to storage, and the temporary file is renamed over the old one.
// False, with the old file untouched and no temporary file left, on any failure.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
