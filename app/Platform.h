// Platform.h — what the desktop host needs of the system besides SDL2: a monotonic clock
// and putting a file's bytes safely on storage. Only the storage flush differs between
// systems.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

// Seconds since a fixed point (on Linux the system's uptime); never jumps with the
// wall clock.
double uptimeSeconds();

// Replaces the file at `path` with `bytes` so that a reader sees either the old content
// or the whole new one, never a torn file: the bytes go to a temporary file in the same
// directory, are flushed to storage, and the temporary file is renamed over the old one.
// False, with the old file untouched and no temporary file left, on any failure.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
