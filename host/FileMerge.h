// FileMerge.h — what a host keeps of each of the game's files so that a write merges with
// what another run of the game (another process, another tab) wrote since this run last
// looked: the file as the game last saw it, read or written.
//
//   merge.saw(name, bytes);                           // after each read and each write
//   auto bytes = merge.toWrite(name, mine, current);  // under the host's lock, current
//                                                     // read again just before
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FileMerge {
public:
    using Bytes = std::vector<uint8_t>;

    // What the game now takes the file to hold; none when it found no file.
    void saw(const std::string& name, const std::optional<Bytes>& bytes);
    // What to write for the game's `mine` over the file as it is now (`current`, none when
    // there is no file): the score file merged (ScoreFile::merged), any other file as it
    // is. None when nothing may be written: the file holds what no game writes.
    std::optional<Bytes> toWrite(const std::string& name, const Bytes& mine,
                                 const std::optional<Bytes>& current) const;

private:
    std::map<std::string, std::optional<Bytes>> seen;
};
