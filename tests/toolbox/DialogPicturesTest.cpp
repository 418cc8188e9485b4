// DialogPicturesTest.cpp — pictures of the three dialogs as the game shows them, written
// to <build>/dialogs/ at twice the size for the eye: the score-file alert, the name
// entry with a typed name and its caret, and the setup with some radios on, each with
// what it must show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DialogTestWorld.h"
#include "quickdraw/Png.h"
#include "toolbox/Dialog.h"

namespace {
void writePicture(const Screen& screen, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KT_BINARY_DIR) / "dialogs";
    std::filesystem::create_directories(dir);
    std::string error;
    EXPECT_TRUE(writePNG(screen, (dir / name).string(), 2, std::nullopt, &error)) << error;
}

// A playfield-like black background, so that the frame's white line shows.
void blackBackground(DialogWorld& w) { w.tb.qd.fillRect(w.tb.gamePort.portRect, Pat::black); }

// The black pixels of a dialog-local rectangle.
int64_t inkIn(const DialogWorld& w, const Rect& local) {
    int64_t ink = 0;
    for (int64_t v = local.top; v < local.bottom; ++v)
        for (int64_t h = local.left; h < local.right; ++h) ink += w.black(v, h) ? 1 : 0;
    return ink;
}
} // namespace

TEST(DialogPictures, ScoreFileAlert) {
    DialogWorld w;
    blackBackground(w);
    w.tb.getNewDialog(300, "Could not open file, Error = -43");
    writePicture(w.screen, "dialog300.png");
    // The message is drawn, and the frame (seven pixels around the dialog) is all the
    // alert draws outside it: the rest of the playfield stays black.
    EXPECT_GT(inkIn(w, Rect(60, 10, 300, 70)), 0);
    const Rect frame = Toolbox::dialogRect.insetBy(-7, -7);
    const Rect playfield = w.tb.gamePort.portRect; // its origin is the screen's
    int64_t whiteOutside = 0;
    for (int64_t v = playfield.top; v < playfield.bottom; ++v)
        for (int64_t h = playfield.left; h < playfield.right; ++h)
            whiteOutside += !frame.contains(Point(h, v)) && !w.screen.pixel(h, v) ? 1 : 0;
    EXPECT_EQ(whiteOutside, 0);
}

TEST(DialogPictures, NameEntryWithTypedNameAndCaret) {
    DialogWorld w;
    blackBackground(w);
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "1");
    w.host->at(0.1, ScriptHost::typeText("Ada Lovelace"));
    for (int typed = 0; typed < 12; ++typed) ASSERT_EQ(w.tb.modalDialog(), 2);
    ASSERT_EQ(d->text(), "Ada Lovelace");
    // Captured while the loop waits with the caret shown, as the snapshot runner does.
    bool caretSeen = false;
    const int64_t caretH = 100 + 60 + w.tb.qd.font.width("Ada Lovelace", 12, Style());
    w.host->at(w.host->time() + 0.1, ScriptHost::call([&](ScriptHost&) {
                   caretSeen = w.screen.pixel(caretH, 70 + 67);
                   writePicture(w.screen, "dialog301.png");
               }));
    w.host->at(w.host->time() + 0.2, ScriptHost::key("\r"));
    EXPECT_EQ(w.tb.modalDialog(), 1);
    EXPECT_TRUE(caretSeen);
}

TEST(DialogPictures, SetupWithSomeRadiosOn) {
    DialogWorld w;
    blackBackground(w);
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(302, "");
    for (int64_t item : {3, 6, 10}) w.tb.setCtlValue(*d, item, 1);
    writePicture(w.screen, "dialog302.png");
    // Exactly those three radios show the dot at their circle's centre, ten pixels
    // down and eight across from the item's corner.
    for (int64_t item = 2; item <= 11; ++item) {
        SCOPED_TRACE(item);
        const Rect r = w.tb.ditem(302, item).rect;
        EXPECT_EQ(w.black(r.top + 10, r.left + 8), item == 3 || item == 6 || item == 10);
    }
}
