// RecordWalk.h — a recording's records walked by the cursor to its end or to the first
// fault, with the file they came from kept beside them (a file record's bytes are a view
// into its body).
//
//   const RecordWalk walk(std::get<Replay::File>(Replay::read(bytes)));
//   walk.records, walk.damage ("" when the walk reached the end), walk.complete
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "replay/Replay.h"

struct RecordWalk {
    explicit RecordWalk(Replay::File walked) : file(std::move(walked)) {
        Replay::Cursor cursor(file.body, file.format);
        Replay::Record r;
        while (cursor.next(r) == Replay::Cursor::Step::record) records.push_back(r);
        damage = cursor.damage();
        complete = cursor.complete();
        tick = cursor.tick();
    }
    RecordWalk(const RecordWalk&) = delete; // the records point into this file's body
    RecordWalk& operator=(const RecordWalk&) = delete;

    int64_t count(Replay::Record::Kind kind) const {
        int64_t n = 0;
        for (const Replay::Record& r : records) n += r.kind == kind ? 1 : 0;
        return n;
    }

    Replay::File file;
    std::vector<Replay::Record> records;
    std::string damage;
    bool complete = false; // the walk gave the quit or the host's end
    int64_t tick = 0;      // the clock's last tick
};
