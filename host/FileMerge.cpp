// FileMerge.cpp — the file as the game last saw it, and the merge of a write with it.
#include "host/FileMerge.h"

#include "game/ScoreFile.h"

void FileMerge::saw(const std::string& name, const std::optional<Bytes>& bytes) {
    seen[name] = bytes;
}

// A file the game never read is written as it is: there is nothing it could undo.
std::optional<FileMerge::Bytes> FileMerge::toWrite(const std::string& name, const Bytes& mine,
                                                   const std::optional<Bytes>& current) const {
    const auto base = seen.find(name);
    if (name != ScoreFile::fileName || base == seen.end()) return mine;
    return ScoreFile::merged(base->second, mine, current);
}
