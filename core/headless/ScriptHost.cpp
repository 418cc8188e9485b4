// ScriptHost.cpp — the virtual clock, the timed script and the in-memory files.
#include "headless/ScriptHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "quickdraw/Utf8.h"
#include "toolbox/Dialog.h"
#include "toolbox/Toolbox.h"

// The two-byte CR LF pair must be tested before the single-byte case, or it would fall through to
// 63; a lone CR gives 13.
uint8_t ScriptHost::keyByte(const std::string& character) {
    if (character == "\r\n") return 10;
    // Plain char may be signed, in which case a byte such as 0xC3 would be negative and pass the
    // test without the cast.
    if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 128)
        return static_cast<uint8_t>(character[0]);
    return 63;
}

namespace {
// Splits UTF-8 text into characters as typed: a carriage return followed by a line feed
// is one character, otherwise each code point is one (combining marks are not joined;
// like every character beyond ASCII they type as "?").
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        // compare clips its range at the end of the string, so a CR as the last byte is handled as
        // an ordinary character. "a\r\nb" splits into three: "a", the pair, "b".
        const size_t length = s.compare(i, 2, "\r\n") == 0 ? 2 : Utf8::step(s, i).length;
        out.push_back(s.substr(i, length));
        i += length;
    }
    return out;
}
} // namespace

void ScriptHost::at(double time, std::vector<Action> actions) {
    for (Action& a : actions) script_.push_back(Entry{time, std::move(a)});
    sortScript();
}

void ScriptHost::sortScript() {
    // Stability keeps actions with equal times in the order they were added, and the sorted order
    // lets runScript look at the front entry alone.
    std::stable_sort(script_.begin(), script_.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
}

// Virtual time advances here and nowhere else in the class, so a wait that never calls idle sees
// the clock stand still.
void ScriptHost::idle() {
    t_ += idleStep;
    runScript();
}

std::optional<HostEvent> ScriptHost::takeEvent() {
    // Running the script first delivers actions that became possible without the clock moving,
    // such as a dialog click whose dialog has just opened.
    runScript();
    if (events_.empty()) return std::nullopt;
    HostEvent e = events_.front();
    events_.pop_front();
    return e;
}

// Clicks are counted apart from the event queue: a scripted click adds to both, and flushEvents
// leaves this count alone.
bool ScriptHost::takeClick() {
    if (clicks_ <= 0) return false;
    --clicks_;
    return true;
}

void ScriptHost::setCursor(CursorKind kind, const Rect& pin) {
    cursor_ = kind;
    pin_ = pin;
}

std::optional<std::vector<uint8_t>> ScriptHost::readFile(const std::string& name) {
    const auto found = files.find(name);
    if (found == files.end()) return std::nullopt;
    return found->second;
}

bool ScriptHost::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    files[name] = bytes;
    return true;
}

std::shared_ptr<Dialog> ScriptHost::dialog() const {
    // With no toolbox wired this reads as no open dialog, so a dialogItem action waits.
    return toolbox == nullptr ? nullptr : toolbox->openDialog();
}

void ScriptHost::runScript() {
    // The front is read afresh each round, so an action that a callback schedules for a time
    // already reached runs in this same call.
    while (!script_.empty() && t_ >= script_.front().time) {
        // A dialog click waits, and everything behind it, until a dialog is open.
        if (script_.front().action.kind == Action::Kind::dialogItem && dialog() == nullptr) return;
        // The entry is moved out and removed before it is applied, because a callback may call at,
        // which changes and sorts script_, or idle, which enters this loop again and would find
        // the same entry still at the front.
        Action action = std::move(script_.front().action);
        script_.pop_front();
        apply(action);
    }
}

void ScriptHost::apply(Action& action) {
    switch (action.kind) {
    case Action::Kind::moveMouse:
        mousePoint_ = action.point;
        break;
    case Action::Kind::click:
        mousePoint_ = action.point;
        events_.push_back(HostEvent::mouseDown(action.point));
        ++clicks_;
        break;
    case Action::Kind::key:
        events_.push_back(HostEvent::keyDown(keyByte(action.text)));
        break;
    case Action::Kind::dialogItem:
        clickDialogItem(action.item);
        break;
    case Action::Kind::typeText:
        for (const std::string& c : characters(action.text))
            events_.push_back(HostEvent::keyDown(keyByte(c)));
        break;
    case Action::Kind::call:
        action.callback(*this);
        break;
    }
}

// Needs an open dialog, since the pointer is used unchecked; runScript tests for one just before
// applying the action.
void ScriptHost::clickDialogItem(int64_t item) {
    const int64_t id = dialog()->id();
    if (!toolbox->hasItem(id, item)) {
        // When the handler returns, the action is dropped: no event is queued, the mouse stays put
        // and the script goes on.
        if (onBadDialogItem) return onBadDialogItem(id, item);
        std::fprintf(stderr, "script error: dialog=%lld has no item=%lld\n",
                     static_cast<long long>(id), static_cast<long long>(item));
        std::exit(2);
    }
    mousePoint_ = toolbox->itemCenter(id, item);
    // Only the event is queued; clicks_ is not raised, so takeClick does not report a dialog
    // click.
    events_.push_back(HostEvent::mouseDown(mousePoint_));
}
