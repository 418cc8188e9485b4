// ReplayFuzz.cpp — the recording reader on any bytes.
//
// A file is refused with a reason, or read: then its records walk to the end or to a
// fault the cursor names, the first of them is the clock's first reading, and the
// records before the fault written again into a new file read back the same, record for
// record, and walk to its end.
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "replay/Replay.h"

namespace {

// The records up to the end or the first fault; `damage` says which.
std::vector<Replay::Record> walk(const Replay::File& file, std::string& damage) {
    std::vector<Replay::Record> records;
    Replay::Cursor cursor(file.body, file.format);
    Replay::Record r;
    Replay::Cursor::Step step;
    while ((step = cursor.next(r)) == Replay::Cursor::Step::record) records.push_back(r);
    damage = cursor.damage();
    fuzzCheck((step == Replay::Cursor::Step::damaged) == !damage.empty(),
              "a walk stops at a fault only when it names one");
    fuzzCheck(static_cast<int64_t>(records.size()) == cursor.records(), "the count is the walk's");
    return records;
}

std::vector<uint8_t> rewritten(const Replay::File& file,
                               const std::vector<Replay::Record>& records) {
    std::vector<uint8_t> bytes = Replay::header(file.facts);
    Replay::Encoder encoder;
    Replay::BlockWriter blocks;
    for (const Replay::Record& r : records) encoder.add(r);
    const std::vector<uint8_t> block = blocks.block(encoder.take());
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    auto read = Replay::read(bytes);
    if (const auto* error = std::get_if<std::string>(&read)) {
        fuzzCheck(!error->empty() && error->find('\n') == std::string::npos,
                  "a refusal is one line");
        return 0;
    }
    const Replay::File& file = std::get<Replay::File>(read);
    std::string damage;
    const std::vector<Replay::Record> records = walk(file, damage);
    if (records.empty()) return 0;
    fuzzCheck(records.front().kind == Replay::Record::Kind::clockOrigin, "the clock comes first");
    auto again = Replay::read(rewritten(file, records));
    fuzzCheck(std::holds_alternative<Replay::File>(again), "a rewritten file reads");
    std::string damageAgain;
    fuzzCheck(walk(std::get<Replay::File>(again), damageAgain) == records && damageAgain.empty(),
              "a rewritten file reads the same");
    return 0;
}
