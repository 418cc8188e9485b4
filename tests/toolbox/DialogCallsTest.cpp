// DialogCallsTest.cpp — item centres, opening and closing dialogs, the edit field's
// text and selection, control values and the alert.
#include <gtest/gtest.h>

#include "DialogTestWorld.h"
#include "toolbox/Dialog.h"

// Drives the toolbox's dialog calls directly and checks what they return and leave behind in the
// dialog, the screen and the host. Each test builds its own DialogWorld, so no dialog, queued key
// or clock time carries over. Input for a call that waits has to be queued or scheduled before the
// call, because the call itself runs the host's loop.
TEST(DialogCalls, ItemCentresAreOnTheScreen) {
    struct Case {
        int64_t dialog, item;
        Point centre; // (h, v)
    };
    // Centres are halved in dialog coordinates, then moved by the dialog's origin (100, 70). Item
    // 2 of 301 spans h 60-250 and v 60-75, so 155 + 100 = 255 and 67 + 70 = 137.
    const Case cases[] = {
        {302, 1, Point(355, 180)}, {301, 2, Point(255, 137)}, {300, 2, Point(365, 170)},
        {300, 3, Point(280, 110)}, {302, 19, Point(365, 92)}, // (5 + 40) / 2 truncates
    };
    DialogWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + "/" + std::to_string(c.item));
        EXPECT_EQ(w.tb.itemCenter(c.dialog, c.item), c.centre);
    }
}

TEST(DialogCalls, OpeningPublishesTheDialogAndDisposingLeavesItsPicture) {
    DialogWorld w;
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "2");
    EXPECT_EQ(w.tb.openDialog(), d);
    EXPECT_EQ(w.tb.shownDialog(), d);
    EXPECT_EQ(d->id(), 301);
    EXPECT_EQ(d->param0(), "2");
    EXPECT_EQ(d->text(), "");
    EXPECT_EQ(d->selection(), (TextSelection{0, 0}));
    EXPECT_TRUE(d->values().empty());

    const Screen::Snapshot before = w.screen.snapshot();
    w.tb.disposDialog(*d);
    EXPECT_EQ(w.tb.openDialog(), nullptr);
    EXPECT_EQ(w.tb.shownDialog(), nullptr);
    EXPECT_EQ(w.screen.snapshot().bytes, before.bytes);
}

TEST(DialogCalls, OpeningAnotherDialogReplacesTheOpenOne) {
    DialogWorld w;
    // Still open when 302 is requested; no disposDialog call comes between.
    w.tb.getNewDialog(300, "");
    const std::shared_ptr<Dialog> second = w.tb.getNewDialog(302, "");
    EXPECT_EQ(w.tb.shownDialog(), second);
}

TEST(DialogCalls, SetITextPutsTheCaretAfterTheLastCharacter) {
    DialogWorld w;
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "1");
    w.tb.setIText(*d, "Ada");
    EXPECT_EQ(d->text(), "Ada");
    EXPECT_EQ(d->selection(), (TextSelection{3, 3}));
    w.tb.setIText(*d, "Zo\xC3\xAB"); // three characters, four bytes
    EXPECT_EQ(d->selection(), (TextSelection{3, 3}));
    // Offsets count characters, so 1..3 covers the "o" and the two-byte last letter.
    w.tb.selIText(*d, 1, 3);
    EXPECT_EQ(d->selection(), (TextSelection{1, 3}));
}

TEST(DialogCalls, SetCtlValueStoresAndRedrawsOnlyThatItem) {
    DialogWorld w;
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(302, "");
    const int64_t changes = w.screen.changeCount();
    w.tb.setCtlValue(*d, 10, 1);
    EXPECT_EQ(d->value(10), 1);
    EXPECT_EQ(d->value(11), 0);
    // Compared after value(11) was read, so this also shows that reading an unset item yields 0
    // without adding an entry.
    EXPECT_EQ(d->values(), (std::map<int64_t, int64_t>{{10, 1}}));
    EXPECT_GT(w.screen.changeCount(), changes);
}

TEST(DialogCalls, ModalDialogWithoutADialogAnswersOneAtOnce) {
    DialogWorld w;
    // Injected keys are delivered first, so a call that polled for input would empty this queue.
    w.key(13);
    const int64_t changes = w.screen.changeCount();
    EXPECT_EQ(w.tb.modalDialog(), 1);
    EXPECT_EQ(w.host->time(), 0.0);             // no waiting
    EXPECT_EQ(w.screen.changeCount(), changes); // no drawing
    EXPECT_EQ(w.host->injected.size(), 1u);     // no input taken
}

TEST(DialogCalls, CautionAlertBeepsRunsAndCloses) {
    DialogWorld w;
    // Scheduled beforehand, as cautionAlert returns only once an item is chosen.
    w.host->at(0.5, ScriptHost::dialogItem(2));
    EXPECT_EQ(w.tb.cautionAlert(300, "Could not open file, Error = -43"), 2);
    EXPECT_EQ(w.host->beeps(), 1);
    EXPECT_EQ(w.tb.openDialog(), nullptr);
    EXPECT_GE(w.host->time(), 0.5);
}

TEST(DialogCallsDeathTest, BadNumbersEndTheProgramLoudly) {
    DialogWorld w;
    // EXPECT_DEATH runs its statement in a child process, so this world stays usable below.
    EXPECT_DEATH(w.tb.getNewDialog(299, ""), "dialog 299 has no item list");
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "1");
    EXPECT_DEATH(w.tb.setCtlValue(*d, 4, 1), "dialog 301 has no item 4");
    EXPECT_DEATH(w.tb.selIText(*d, 2, 1), "2..1");
}
