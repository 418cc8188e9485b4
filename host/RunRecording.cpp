// RunRecording.cpp — the recording host over the input hand-over, and the count rule.
#include "host/RunRecording.h"

#include <utility>

RunRecording::RunRecording(std::shared_ptr<InputHost> input, const Screen& screen, Writer& writer,
                           int64_t startedAt)
    : input_(std::move(input)) {
    Replay::Facts facts;
    facts.startedAt = startedAt;
    writer.begin(Replay::header(facts));
    // The mouse() of the input host hands a button's release place over once, so the
    // aim marks must not call it: they would take that place from the game.
    InputHost* pointer = input_.get();
    host_ = std::make_shared<RecordingHost>(
        input_, screen, [&writer](RecordingHost::Chunk chunk) { writer.take(std::move(chunk)); },
        [pointer] { return pointer->cursorState().mouse; });
}

bool RunRecording::watch() {
    if (counts_) return false;
    const double now = input_->now();
    if (input_->cursorState().pin == wholeScreenPin) {
        waveSince_.reset();
        return false;
    }
    if (!waveSince_) waveSince_ = now;
    counts_ = now - *waveSince_ >= aGameAtLeast;
    return counts_;
}
