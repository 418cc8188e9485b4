// ScriptHost.h — the headless host: a virtual clock that moves only when the toolbox
// waits, input from a script of timed actions, and files kept in memory.
//
//   ScriptedToolbox<> machine;  // ScriptedGame.h: the host, a screen and a toolbox, wired
//   machine.host->at(1.0, ScriptHost::click(Point(256, 150)));
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/MacHost.h"
#include "toolbox/TickClock.h"

class Dialog;
class Toolbox;

class ScriptHost : public MacHost {
public:
    struct Action {
        enum class Kind { moveMouse, click, key, dialogItem, typeText, call };
        Kind kind;
        Point point;      // moveMouse, click
        std::string text; // key: one character; typeText: the string (UTF-8)
        int64_t item = 0; // dialogItem, from 1
        std::function<void(ScriptHost&)> callback; // call
    };

    static Action moveMouse(Point p) { return Action{Action::Kind::moveMouse, p, "", 0, {}}; }
    static Action click(Point p) { return Action{Action::Kind::click, p, "", 0, {}}; }
    static Action key(std::string c) { return Action{Action::Kind::key, {}, std::move(c), 0, {}}; }
    static Action dialogItem(int64_t n) { return Action{Action::Kind::dialogItem, {}, "", n, {}}; }
    static Action typeText(std::string s) {
        return Action{Action::Kind::typeText, {}, std::move(s), 0, {}};
    }
    static Action call(std::function<void(ScriptHost&)> f) {
        return Action{Action::Kind::call, {}, "", 0, std::move(f)};
    }

    // The key byte of one character: CR LF gives 10, one code point below 128 itself,
    // anything else 63 ("?").
    static uint8_t keyByte(const std::string& character);

    // Schedules the actions, in order, at an absolute virtual time.
    template <typename... Actions> void at(double time, Actions&&... actions) {
        (script_.push_back(Entry{time, std::forward<Actions>(actions)}), ...);
        sortScript();
    }
    void at(double time, std::vector<Action> actions);

    // MacHost
    double now() override { return t_; }
    void idle() override;
    std::optional<HostEvent> takeEvent() override;
    void flushEvents() override { events_.clear(); }
    MouseState mouse() override { return MouseState{mousePoint_, false}; }
    bool takeClick() override;
    void setCursor(CursorKind kind, const Rect& pin) override;
    int64_t soundVolume() override { return soundVolume_; }
    void setSoundVolume(int64_t volume) override { soundVolume_ = volume; }
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) override;
    bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes) override;
    void beep() override { ++beeps_; }
    void quit() override { onQuit(); }

    double time() const { return t_; }
    int64_t beeps() const { return beeps_; }
    CursorKind cursor() const { return cursor_; }
    const Rect& pin() const { return pin_; }
    std::shared_ptr<Dialog> dialog() const;

    Toolbox* toolbox = nullptr; // not owned: the toolbox owns this host
    std::map<std::string, std::vector<uint8_t>> files;
    double idleStep = 1.0 / (10 * TickClock::rate); // ten idles a tick
    std::function<void()> onQuit = [] {};
    // What a dialogItem naming an item the open dialog lacks does; the default reports
    // the numbers on standard error and ends the run with status 2.
    std::function<void(int64_t dialogID, int64_t item)> onBadDialogItem;

private:
    struct Entry {
        double time;
        Action action;
    };

    void sortScript();
    void runScript();
    void apply(Action& action);
    void clickDialogItem(int64_t item);

    double t_ = 0.0;
    std::deque<Entry> script_;
    std::deque<HostEvent> events_;
    Point mousePoint_ = Point(256, 150);
    int64_t clicks_ = 0;
    int64_t beeps_ = 0;
    int64_t soundVolume_ = 7;
    CursorKind cursor_ = CursorKind::arrow;
    Rect pin_;
};
