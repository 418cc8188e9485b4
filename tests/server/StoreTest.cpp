// StoreTest.cpp — both keepers of the table, the same cases: a recording is kept once
// with its entries, a game once whoever proves it, ranks follow score and then arrival,
// what goes in comes out, and the line of submissions keeps its bounds and its order.
#include <algorithm>
#include <set>
#include <thread>

#include <sqlite3.h>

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
    const std::vector<Claim> claims = {claim(500, "A", 1, 1), claim(700, "B", 1, 2, "A#1")};
    const Store::Added first = store->add({"aa", bytes}, claims, 1000);
    EXPECT_TRUE(first.created);
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.entries[0].claim, claims[0]);
    EXPECT_EQ(first.entries[0].rank, 2);
    EXPECT_EQ(first.entries[1].rank, 1);
    EXPECT_EQ(first.entries[1].replay, "aa");
    EXPECT_EQ(first.entries[1].acceptedAt, 1000);

    // Sent again, with other claims: nothing changes, the same entries come back.
    const Store::Added again = store->add(
        {"aa", bytes}, {claim(500, "C", 1, 1, "A#1"), claim(700, "C", 1, 2, "A#1")}, 2000);
    EXPECT_FALSE(again.created);
    EXPECT_EQ(namesOf(again.entries), namesOf(first.entries));
    EXPECT_EQ(store->top(100).size(), 2u);
    EXPECT_EQ(store->recording("aa"), bytes);
    EXPECT_EQ(store->recording("bb"), std::nullopt);
    EXPECT_EQ(store->entriesOf("bb"), std::nullopt);
    ASSERT_TRUE(store->entriesOf("aa"));
    EXPECT_EQ(store->entriesOf("aa")->size(), 2u);
}

// A game is entered once, under its key, for the first recording that proved it: the
// same run sent again after its next game adds that game only, and a copy of a game in
// another file, under another name, adds nothing.
TEST_P(StoreTest, AGameIsEnteredOnceWhoeverProvesIt) {
    store->add({"s1", {1}}, {claim(400, "A", 1, 1, "g1")}, 10);
    const Store::Added longer =
        store->add({"s2", {1, 2}}, {claim(400, "A", 1, 1, "g1"), claim(800, "B", 2, 1, "g2")}, 20);
    EXPECT_TRUE(longer.created);
    ASSERT_EQ(longer.entries.size(), 2u);
    EXPECT_EQ(longer.entries[0].replay, "s1"); // proved first by the shorter one
    EXPECT_EQ(longer.entries[0].acceptedAt, 10);
    EXPECT_EQ(longer.entries[1].replay, "s2");
    EXPECT_EQ(longer.entries[1].rank, 1);
    EXPECT_EQ(store->top(100).size(), 2u);
    EXPECT_EQ(store->entriesOf("s1")->size(), 1u); // each file names the games it proved

    const Store::Added thief = store->add({"t1", {3}}, {claim(800, "thief", 1, 1, "g2")}, 30);
    EXPECT_FALSE(thief.created);
    ASSERT_EQ(thief.entries.size(), 1u);
    EXPECT_EQ(thief.entries[0].claim.name, "B");
    EXPECT_EQ(thief.entries[0].replay, "s2");
    EXPECT_EQ(store->top(100).size(), 2u);
    // Another game with the same scores is another game.
    store->add({"o1", {4}}, {claim(400, "A", 1, 1, "g3")}, 40);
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
    for (const Case& c : arrivals) store->add({c.sha, {1}}, {claim(c.score, c.name)}, 5);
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
        store->add({sha, {0}}, {claim(100 + n, name, 1, 1, sha)}, 5);
        ++n;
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
                store->add({"same", {7, 7}}, {claim(10, "x"), claim(20, "y", 1, 2, "x#1")}, 9);
            created[static_cast<size_t>(i)] = a.created ? 1 : 0;
            seen[static_cast<size_t>(i)] = a.entries.size();
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(created.begin(), created.end(), 1), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 2u), senders);
    EXPECT_EQ(store->top(100).size(), 2u);
}

// The line: one place per recording, bounds in all and per address, verifier seconds
// charged to the sender, and the next one taken from whoever has the fewest running.
TEST_P(StoreTest, TheLineKeepsItsBoundsAndTakesTheLeastServedFirst) {
    using Outcome = Store::Enqueued::Outcome;
    const QueueBounds bounds{4, 2, 10};
    const auto send = [&](const std::string& sha, const std::string& address, int64_t now = 100) {
        return store->enqueue({sha, {1, 2, 3}, std::nullopt, address}, bounds, now).outcome;
    };
    EXPECT_EQ(send("a1", "A"), Outcome::inLine);
    EXPECT_EQ(send("a1", "A"), Outcome::known);
    EXPECT_EQ(send("a2", "A"), Outcome::inLine);
    EXPECT_EQ(send("a3", "A"), Outcome::busy); // A's share is full
    EXPECT_EQ(send("b1", "B"), Outcome::inLine);
    EXPECT_EQ(send("c1", "C"), Outcome::inLine);
    EXPECT_EQ(send("d1", "D"), Outcome::busy); // the line is full
    EXPECT_EQ(store->submission("a1")->stage, SubmissionState::Stage::queued);
    EXPECT_EQ(store->submission("zz"), std::nullopt);

    // A's first goes first; then B and C, who have none running, before A's second.
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        const auto job = store->claim(100, 0, 0, 0);
        ASSERT_TRUE(job);
        order.push_back(job->sha);
        EXPECT_EQ(job->bytes, (std::vector<uint8_t>{1, 2, 3}));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "c1", "a2"}));
    EXPECT_FALSE(store->claim(100, 0, 0, 0));
    EXPECT_EQ(store->submission("a1")->stage, SubmissionState::Stage::verifying);

    // A's verifications cost 12 s: past its 10 a minute, it waits until the first ended
    // a minute ago.
    store->refuse("a1", "desync", "call=5", 6, 101);
    store->add({"a2", {1, 2, 3}}, {claim(50, "A")}, 102, 6);
    EXPECT_EQ(store->submission("a1")->refusal, "desync");
    EXPECT_EQ(store->submission("a2")->stage, SubmissionState::Stage::entered);
    EXPECT_TRUE(store->submission("a2")->created);
    const Store::Enqueued spent = store->enqueue({"a4", {}, std::nullopt, "A"}, bounds, 110);
    EXPECT_EQ(spent.outcome, Outcome::spent);
    EXPECT_EQ(spent.retryAfter, 51);
    EXPECT_EQ(send("a4", "A", 162), Outcome::inLine);
}

// What waits too long is refused as busy; what a dead verifier held goes back in line;
// finished answers are forgotten in time.
TEST_P(StoreTest, TheLineForgetsInTime) {
    const QueueBounds bounds;
    store->enqueue({"old", {1}, std::string("N"), "A"}, bounds, 10);
    store->enqueue({"held", {2}, std::nullopt, "B"}, bounds, 50);
    auto job = store->claim(50, 0, 0, 0); // "old" (the oldest)
    ASSERT_TRUE(job);
    EXPECT_EQ(job->sha, "old");
    EXPECT_EQ(job->name, "N");
    store->refuse("old", "desync", "call=9", 1, 55);
    job = store->claim(60, 0, 0, 0);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->sha, "held");
    EXPECT_EQ(job->name, std::nullopt);
    // "held"'s verifier died; at 200 it is stale and taken again.
    job = store->claim(200, 0, 100, 0);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->sha, "held");
    store->enqueue({"late", {3}, std::nullopt, "C"}, bounds, 210);
    EXPECT_FALSE(store->claim(400, 300, 0, 0));
    EXPECT_EQ(store->submission("late")->refusal, "busy");
    EXPECT_FALSE(store->claim(1000, 0, 0, 500));
    EXPECT_EQ(store->submission("late"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Keepers, StoreTest, testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// A table of the first server's kind (a run's games under the run) is not taken for one
// of games: the server says so and does not start.
TEST(OpenStore, RefusesATableOfTheEarlierKind) {
    TempDirectory dir;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path / "scores.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE entries (id INTEGER PRIMARY KEY, replay TEXT, run TEXT, game "
                 "INTEGER, player INTEGER, players INTEGER, score INTEGER, wave INTEGER, name "
                 "TEXT, accepted_at INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    try {
        openStore("sqlite", dir.path);
        ADD_FAILURE() << "opened";
    } catch (const StoreUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find("made by an earlier server"), std::string::npos);
    }
}

TEST(OpenStore, RefusesAnUnknownDatabase) {
    TempDirectory dir;
    EXPECT_THROW(openStore("mysql://x", dir.path), std::invalid_argument);
    // A database that is not there is "unavailable", which the server answers with 503.
    EXPECT_THROW(openStore("postgresql:///none?host=" + dir.path.string(), dir.path),
                 StoreUnavailable);
}
