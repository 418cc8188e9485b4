// StoreTest.cpp — both keepers of the table, the same cases: a recording is kept once
// with its entries, ranks follow score and then arrival, and what goes in comes out.
#include <algorithm>
#include <set>
#include <thread>

#include "ServerWorld.h"

class StoreTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        store = emptyStore(GetParam(), dir);
        if (!store) GTEST_SKIP() << "no PostgreSQL: KT_TEST_POSTGRES is not set";
    }
    TempDirectory dir;
    std::unique_ptr<Store> store;
};

std::vector<std::string> namesOf(const std::vector<Entry>& entries) {
    std::vector<std::string> names;
    for (const Entry& e : entries) names.push_back(e.claim.name);
    return names;
}

TEST_P(StoreTest, ARecordingIsKeptOnceWithItsEntries) {
    const std::vector<uint8_t> bytes = {1, 2, 0, 255, 3};
    const std::vector<Claim> claims = {claim(500, "A", 1, 1), claim(700, "B", 1, 2)};
    const Store::Added first = store->add({"aa", "run-a", bytes}, claims, 1000);
    EXPECT_TRUE(first.created);
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.entries[0].claim, claims[0]);
    EXPECT_EQ(first.entries[0].rank, 2);
    EXPECT_EQ(first.entries[1].rank, 1);
    EXPECT_EQ(first.entries[1].replay, "aa");
    EXPECT_EQ(first.entries[1].acceptedAt, 1000);

    // Sent again, with other claims: nothing changes, the same entries come back.
    const Store::Added again = store->add({"aa", "run-a", bytes}, {claim(99999, "C")}, 2000);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(namesOf(again.entries), namesOf(first.entries));
    EXPECT_EQ(store->top(100).size(), 2u);
    EXPECT_EQ(store->recording("aa"), bytes);
    EXPECT_EQ(store->recording("bb"), std::nullopt);
    EXPECT_EQ(store->entriesOf("bb"), std::nullopt);
    ASSERT_TRUE(store->entriesOf("aa"));
    EXPECT_EQ(store->entriesOf("aa")->size(), 2u);
}

// The same run sent again after its next game: only that game is new.
TEST_P(StoreTest, ALongerRecordingOfARunAddsOnlyItsNewGames) {
    const Store::Added shorter = store->add({"s1", "run", {1}}, {claim(400, "A", 1)}, 10);
    const Store::Added longer =
        store->add({"s2", "run", {1, 2}}, {claim(400, "A", 1), claim(800, "B", 2)}, 20);
    EXPECT_TRUE(longer.created);
    ASSERT_EQ(longer.entries.size(), 2u);
    EXPECT_EQ(longer.entries[0].replay, "s1"); // proved first by the shorter one
    EXPECT_EQ(longer.entries[0].acceptedAt, 10);
    EXPECT_EQ(longer.entries[1].replay, "s2");
    EXPECT_EQ(longer.entries[1].rank, 1);
    EXPECT_EQ(store->top(100).size(), 2u);
    EXPECT_EQ(store->entriesOf("s1")->size(), 2u); // either file names the whole run
    // Another run with the same games is other games.
    store->add({"t1", "other", {3}}, {claim(400, "A", 1)}, 30);
    EXPECT_EQ(store->top(100).size(), 3u);
}

TEST_P(StoreTest, RanksFollowTheScoreAndThenWhoCameFirst) {
    struct Case {
        const char* sha;
        int64_t score;
        const char* name;
    };
    const Case arrivals[] = {{"r1", 300, "third"},
                             {"r2", 900, "first"},
                             {"r3", 300, "fourth"},
                             {"r4", 500, "second"},
                             {"r5", 0, "fifth"}};
    for (const Case& c : arrivals) store->add({c.sha, c.sha, {1}}, {claim(c.score, c.name)}, 5);
    const std::vector<Entry> top = store->top(100);
    EXPECT_EQ(namesOf(top),
              (std::vector<std::string>{"first", "second", "third", "fourth", "fifth"}));
    for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i].rank, static_cast<int64_t>(i + 1));
    EXPECT_EQ(namesOf(store->top(2)), (std::vector<std::string>{"first", "second"}));
    // An entry's own rank agrees with its place in the list.
    for (const Case& c : arrivals) {
        SCOPED_TRACE(c.name);
        const auto mine = store->entriesOf(c.sha);
        ASSERT_TRUE(mine && mine->size() == 1);
        const auto place = std::find_if(top.begin(), top.end(),
                                        [&](const Entry& e) { return e.claim.name == c.name; });
        EXPECT_EQ(mine->front().rank, place->rank);
    }
    const auto best = store->bestOf("third");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->rank, 3);
    EXPECT_EQ(store->bestOf("nobody"), std::nullopt);
}

TEST_P(StoreTest, NamesComeBackAsTheyWent) {
    const std::vector<std::string> names = {"<script>alert(1)</script>",
                                            "'); DROP TABLE entries;--",
                                            "Zo\u00EB \u00A9",
                                            "",
                                            "a\"b\\c",
                                            "%s%n$1"};
    int64_t n = 0;
    for (const std::string& name : names) {
        const std::string sha = "n" + std::to_string(n);
        store->add({sha, sha, {0}}, {claim(100 + n++, name)}, 5);
    }
    std::vector<std::string> back = namesOf(store->top(100));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, names);
    EXPECT_TRUE(store->bestOf("'); DROP TABLE entries;--"));
}

// Fifty at once with the same recording: one of them keeps it, all see one set.
TEST_P(StoreTest, TheSameRecordingFromManyThreadsIsKeptOnce) {
    constexpr int senders = 50;
    std::vector<int> created(senders);
    std::vector<size_t> seen(senders);
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i)
        threads.emplace_back([&, i] {
            const Store::Added a =
                store->add({"same", "run", {7, 7}}, {claim(10, "x"), claim(20, "y", 2)}, 9);
            created[static_cast<size_t>(i)] = a.created ? 1 : 0;
            seen[static_cast<size_t>(i)] = a.entries.size();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(created.begin(), created.end(), 1), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 2u), senders);
    EXPECT_EQ(store->top(100).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Keepers, StoreTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(OpenStore, RefusesAnUnknownDatabase) {
    TempDirectory dir;
    EXPECT_THROW(openStore("mysql://x", dir.path), std::invalid_argument);
    // A database that is not there is "unavailable", which the server answers with 503.
    EXPECT_THROW(openStore("postgresql:///none?host=" + dir.path.string(), dir.path),
                 StoreUnavailable);
}
