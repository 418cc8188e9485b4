// ModalDialogTest.cpp — the modal loop: editing keys, Return and Enter, caret placement
// and blinking, tracking of buttons and radios, the flash, and the clock and tasks
// that keep running while it waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogTestWorld.h"
#include "support/ScreenDiff.h"
#include "toolbox/Dialog.h"

namespace {
constexpr uint8_t backspace = 8, left = 28, right = 29, enter = 3, returnKey = 13;

// A task that runs at every tick and calls `probe`.
struct EveryTick {
    VBLTask task;
    explicit EveryTick(std::function<void()> probe) {
        task.vblCount = 1;
        task.vblAddr = [this, probe = std::move(probe)] {
            probe();
            task.vblCount = 1;
        };
    }
};
} // namespace

TEST(ModalDialog, EditingKeys) {
    struct Case {
        std::string text;
        TextSelection selection;
        uint8_t key;
        std::string newText;
        TextSelection newSelection;
        int64_t item;
    };
    const std::string e = "\xC3\xA9"; // é, two bytes, one character
    const Case cases[] = {
        {"abc", {3, 3}, backspace, "ab", {2, 2}, 2},
        {"abc", {0, 0}, backspace, "abc", {0, 0}, 2},
        {"abc", {1, 3}, backspace, "a", {1, 1}, 2},
        {"a" + e + "c", {2, 2}, backspace, "ac", {1, 1}, 2},
        {"abc", {0, 3}, 'x', "x", {1, 1}, 2},
        {"ab", {1, 1}, 'Z', "aZb", {2, 2}, 2},
        {"ab", {2, 2}, 0x8E, "ab" + e, {3, 3}, 2}, // keys speak Mac OS Roman: 0x8E is é
        {e + "b", {1, 1}, ' ', e + " b", {2, 2}, 2},
        {"ab", {7, 9}, 'x', "abx", {3, 3}, 2}, // a selection past the end is cut to it
        {"abc", {3, 3}, right, "abc", {3, 3}, 2},
        {"abc", {1, 1}, right, "abc", {2, 2}, 2},
        {"abc", {1, 2}, right, "abc", {2, 2}, 2},
        {"abc", {0, 0}, left, "abc", {0, 0}, 2},
        {"abc", {2, 2}, left, "abc", {1, 1}, 2},
        {"abc", {1, 2}, left, "abc", {1, 1}, 2},
        {"abc", {1, 2}, 9, "abc", {1, 2}, 2}, // other control keys change nothing
        {"abc", {1, 1}, 127, "abc", {1, 1}, 2},
        {"abc", {1, 1}, returnKey, "abc", {1, 1}, 1},
        {"abc", {0, 3}, enter, "abc", {0, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.selection.lower) + ".." +
                     std::to_string(c.selection.upper) + " key " + std::to_string(c.key));
        DialogWorld w;
        const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "1");
        w.tb.setIText(*d, c.text);
        w.tb.selIText(*d, c.selection.lower, c.selection.upper);
        w.key(c.key);
        EXPECT_EQ(w.tb.modalDialog(), c.item);
        EXPECT_EQ(d->text(), c.newText);
        EXPECT_EQ(d->selection(), c.newSelection);
    }
}

TEST(ModalDialog, WithoutAnEditFieldOnlyReturnAndEnterCount) {
    DialogWorld w;
    w.tb.getNewDialog(300, "");
    for (uint8_t c : {uint8_t('a'), backspace, left}) w.key(c);
    w.key(enter);
    EXPECT_EQ(w.tb.modalDialog(), 1);
    EXPECT_TRUE(w.host->injected.empty());
}

TEST(ModalDialog, ClickInTheFieldPlacesTheCaret) {
    DialogWorld w;
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "1");
    const std::string text = "Wax";
    auto edge = [&](const char* prefix) { return 60 + w.tb.qd.font.width(prefix, 12, Style()); };
    struct Case {
        int64_t h; // dialog-local
        int64_t caret;
    };
    const Case cases[] = {
        {60, 0},
        {edge("W") - 3, 0},
        {edge("W") - 2, 1},
        {edge("Wa") - 3, 1},
        {edge("Wax") - 3, 2},
        {edge("Wax") - 2, 3},
        {249, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        w.tb.setIText(*d, text);
        w.tb.selIText(*d, 0, 3);
        w.click(67, c.h);
        EXPECT_EQ(w.tb.modalDialog(), 2);
        EXPECT_EQ(d->selection(), (TextSelection{c.caret, c.caret}));
        EXPECT_EQ(d->text(), text);
    }
}

TEST(ModalDialog, ClicksOnStaticTextOrNoItemAreIgnoredAndRadiosKeepTheirValue) {
    DialogWorld w;
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(302, "");
    w.click(30, 100);                                  // "Starting Level"
    w.click(125, 5);                                   // no item
    w.host->at(0.0, ScriptHost::click(Point(10, 10))); // outside the dialog
    w.click(60, 180);                                  // radio 5
    EXPECT_EQ(w.tb.modalDialog(), 5);
    EXPECT_TRUE(d->values().empty()); // the caller sets values
}

TEST(ModalDialog, TrackingFollowsTheMouseUntilRelease) {
    struct Case {
        const char* name;
        int64_t dialog, item;
        int64_t probeV, probeH; // white normally, black while the item is held
        bool releaseInside;
        int64_t returned; // after a release outside, the Return key's 1
    };
    const Case cases[] = {
        {"button released inside", 300, 2, 100, 236, true, 2},
        {"button released outside", 300, 2, 100, 236, false, 1},
        {"radio released inside", 302, 2, 55, 118, true, 2},
        {"radio released outside", 302, 2, 55, 118, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogWorld w;
        const std::shared_ptr<Dialog> d = w.tb.getNewDialog(c.dialog, "");
        const Rect itemRect = w.tb.ditem(c.dialog, c.item).rect.offsetBy(Point(100, 70));
        const std::vector<std::string> before = w.screen.dump(itemRect);
        ASSERT_FALSE(w.black(c.probeV, c.probeH));

        bool heldLook = false;
        bool lookOutside = true;
        w.host->buttonUpAt = 0.3;
        w.host->at(0.0, ScriptHost::click(w.tb.itemCenter(c.dialog, c.item)));
        w.host->at(0.1,
                   ScriptHost::call([&](ScriptHost&) { heldLook = w.black(c.probeV, c.probeH); }));
        if (!c.releaseInside) {
            w.host->at(0.2, ScriptHost::moveMouse(DialogWorld::screenPoint(125, 5)));
            w.host->at(0.25, ScriptHost::call(
                                 [&](ScriptHost&) { lookOutside = w.black(c.probeV, c.probeH); }));
        }
        w.host->at(0.5, ScriptHost::key("\r"));

        EXPECT_EQ(w.tb.modalDialog(), c.returned);
        EXPECT_TRUE(heldLook);
        EXPECT_EQ(lookOutside, c.releaseInside); // untouched when it never left
        EXPECT_EQ(w.screen.dump(itemRect), before);
        EXPECT_FALSE(w.host->takeClick()); // the tracking used the press up
        EXPECT_EQ(d->value(c.item), 0);
        EXPECT_GE(w.host->time(), c.releaseInside ? 0.3 : 0.5);
    }
}

TEST(ModalDialog, ReturnFlashesTheDefaultButtonForEightTicksWhileTasksRun) {
    DialogWorld w;
    w.tb.getNewDialog(300, "x");
    int64_t passes = 0;
    int64_t inverted = 0;
    EveryTick probe([&] {
        ++passes;
        if (w.black(100, 20)) ++inverted; // inside "Cancel", left of its title
    });
    w.tb.vInstall(probe.task);
    w.host->at(0.5, ScriptHost::key("\r"));
    EXPECT_EQ(w.tb.modalDialog(), 1);
    EXPECT_EQ(inverted, 8);
    EXPECT_EQ(passes, w.tb.ticks()); // one pass per tick, waiting or flashing
    EXPECT_GE(passes, 30 + 8);
    EXPECT_FALSE(w.black(100, 20));
}

// A caret beyond the field's edge (after a text wider than the field) is not shown.
TEST(ModalDialog, TheCaretAfterALongTextStaysInsideTheField) {
    DialogWorld w;
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "1");
    std::string text = "W";
    while (60 + w.tb.qd.stringWidth(text) < Toolbox::dialogRect.width()) text += 'W';
    w.tb.setIText(*d, text); // the caret lies outside the dialog, on the screen
    const Screen::Snapshot before = w.screen.snapshot();
    const Rect field = Rect(60, 60, 250, 75).offsetBy(DialogWorld::screenPoint(0, 0));
    int64_t changed = 0;
    EveryTick probe(
        [&] { changed += changedOutside(before.bytes, w.screen.snapshot().bytes, field); });
    w.tb.vInstall(probe.task);
    w.host->at(1.0, ScriptHost::key(std::string(1, left))); // edits, so the loop returns 2
    EXPECT_EQ(w.tb.modalDialog(), 2);
    EXPECT_EQ(changed, 0);
    EXPECT_GE(w.tb.ticks(), 60); // the caret blinked meanwhile
}

TEST(ModalDialog, CaretBlinksEvery32TicksAndIsHiddenOnReturn) {
    DialogWorld w;
    w.tb.getNewDialog(301, "1");
    std::vector<bool> shown; // at each tick, before that tick's blink
    EveryTick probe([&] { shown.push_back(w.black(67, 60)); });
    w.tb.vInstall(probe.task);
    w.host->at(2.0, ScriptHost::key("\r"));
    EXPECT_EQ(w.tb.modalDialog(), 1);
    ASSERT_GE(shown.size(), 120u);
    for (size_t k = 1; k <= shown.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shown[k - 1], (k - 1) / 32 % 2 == 0); // shown at once, then every 32 ticks
    }
    EXPECT_FALSE(w.black(67, 60));
}
