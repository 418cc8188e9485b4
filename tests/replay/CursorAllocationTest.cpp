// CursorAllocationTest.cpp — the record cursor walks a whole recording without one heap
// allocation: a record is a small value and a file's bytes a view into the body, so the
// verifier and the replay host pay nothing per record. Every allocation of this test
// program is counted (the global operator new below), and only the walk's are compared.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <variant>

#include "replay/Replay.h"

namespace {
std::atomic<int64_t> allocations{0};
} // namespace

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

TEST(RecordCursor, WalksAWholeRecordingWithoutAnAllocation) {
    for (const char* name : {"ten-minutes", "two-players"}) {
        SCOPED_TRACE(name);
        auto read =
            Replay::load(std::string(KT_SOURCE_DIR) + "/tests/replays/" + name + ".ktreplay");
        ASSERT_TRUE(std::holds_alternative<Replay::File>(read));
        const Replay::File& file = std::get<Replay::File>(read);
        int64_t fileReads = 0;
        const int64_t before = allocations.load();
        Replay::Cursor cursor(file.body, file.format);
        Replay::Record r;
        while (cursor.next(r) == Replay::Cursor::Step::record)
            fileReads += r.kind == Replay::Record::Kind::fileRead && r.flag ? 1 : 0;
        const int64_t during = allocations.load() - before;
        EXPECT_EQ(std::string(cursor.damage()), "");
        EXPECT_GT(cursor.records(), 1000);
        EXPECT_GT(fileReads, 0) << "the walk met the score file's bytes";
        EXPECT_EQ(during, 0);
    }
}
