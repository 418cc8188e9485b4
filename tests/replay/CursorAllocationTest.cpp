// CursorAllocationTest.cpp — the record cursor walks a whole recording without one heap
// allocation: a record is a small value and a file's bytes a view into the body, so the
// verifier and the replay host pay nothing per record. Every allocation of this test
// program is counted (support/AllocationCount), and only the walk's are compared.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "replay/Replay.h"
#include "support/AllocationCount.h"

TEST(RecordCursor, WalksAWholeRecordingWithoutAnAllocation) {
    for (const char* name : {"ten-minutes", "two-players"}) {
        SCOPED_TRACE(name);
        auto read =
            Replay::load(std::string(KT_SOURCE_DIR) + "/tests/replays/" + name + ".ktreplay");
        ASSERT_TRUE(std::holds_alternative<Replay::File>(read));
        const Replay::File& file = std::get<Replay::File>(read);
        int64_t fileReads = 0;
        const int64_t before = allocationsSoFar();
        Replay::Cursor cursor(file.body, file.format);
        Replay::Record r;
        while (cursor.next(r) == Replay::Cursor::Step::record)
            fileReads += r.kind == Replay::Record::Kind::fileRead && r.flag ? 1 : 0;
        const int64_t during = allocationsSoFar() - before;
        EXPECT_EQ(std::string(cursor.damage()), "");
        EXPECT_GT(cursor.records(), 1000);
        EXPECT_GT(fileReads, 0) << "the walk met the score file's bytes";
        EXPECT_EQ(during, 0);
    }
}
