// ReplayFuzz.cpp — the recording reader on any bytes.
//
// A file is refused with a reason, or read whole: then its records walk to the end
// without a damaged one, their count is the count the reader gave, the first is the
// clock's first reading, and the records written again into a new file read back the
// same, record for record.
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "replay/Replay.h"

namespace {

std::vector<Replay::Record> walk(const Replay::File& file) {
    std::vector<Replay::Record> records;
    Replay::Cursor cursor(file.body, file.format);
    for (;;) {
        auto next = cursor.next();
        fuzzCheck(!std::holds_alternative<std::string>(next), "a read file walks without damage");
        if (std::holds_alternative<std::monostate>(next)) return records;
        records.push_back(std::get<Replay::Record>(next));
    }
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
    const std::vector<Replay::Record> records = walk(file);
    fuzzCheck(static_cast<int64_t>(records.size()) == file.records, "the count is the walk's");
    fuzzCheck(records.front().kind == Replay::Record::Kind::clockOrigin, "the clock comes first");
    auto again = Replay::read(rewritten(file, records));
    fuzzCheck(std::holds_alternative<Replay::File>(again), "a rewritten file reads");
    fuzzCheck(walk(std::get<Replay::File>(again)) == records, "a rewritten file reads the same");
    return 0;
}
