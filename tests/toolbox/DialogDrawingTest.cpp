// DialogDrawingTest.cpp — the frame, the alert icon, the default-button outline and the
// four kinds of item, checked pixel by pixel in dialog-local coordinates.
#include <gtest/gtest.h>

#include <string>

#include "DialogTestWorld.h"
#include "support/ScreenDiff.h"
#include "toolbox/CautionIcon.h"
#include "toolbox/Dialog.h"
#include "toolbox/DialogText.h"

namespace {

// '#' black, '.' white: n pixels from local (v, h) stepping by (dv, dh).
std::string run(const DialogWorld& w, int64_t v, int64_t h, int64_t dv, int64_t dh, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += w.black(v + i * dv, h + i * dh) ? '#' : '.';
    return out;
}

bool allOf(const DialogWorld& w, const Rect& r, bool black) {
    for (int64_t v = r.top; v < r.bottom; ++v)
        for (int64_t h = r.left; h < r.right; ++h)
            if (w.black(v, h) != black) return false;
    return true;
}

// The text as drawString puts it with its pen at local (h, v), alone on a white screen.
struct Reference {
    Screen screen;
    GrafPort port{Rect(0, 0, 320, 130), Point(100, 70)};
    QuickDraw qd{screen, port};

    Reference() { port.txSize = 12; }
    void text(const std::string& s, int64_t h, int64_t v) {
        qd.moveTo(h, v);
        qd.drawString(s);
    }
    // The lines of a static text at baselines top + 12, + 16 ..., none below bottom.
    void textBox(const std::string& s, const Rect& r) {
        int64_t baseline = r.top + 12;
        for (const std::string& line :
             wrapLines(s, r.width(), [&](std::string_view t) { return qd.stringWidth(t); })) {
            if (baseline > r.bottom) break;
            text(line, r.left, baseline);
            baseline += 16;
        }
    }
    std::vector<std::string> dump(const Rect& local) const {
        return screen.dump(local.offsetBy(port.origin));
    }
};

std::vector<std::string> dump(const DialogWorld& w, const Rect& local) {
    return w.screen.dump(local.offsetBy(Point(Toolbox::dialogRect.left, Toolbox::dialogRect.top)));
}

} // namespace

TEST(DialogDrawing, FrameIsALineABandAndAWhiteMargin) {
    DialogWorld w;
    w.tb.qd.fillRect(w.tb.gamePort.portRect, Pat::black); // what the frame leaves shows
    w.tb.getNewDialog(302, "");
    // From ten pixels outside dialogRect to two inside it, and the same out of it.
    EXPECT_EQ(run(w, 65, -10, 0, 1, 12), "###.###.....");  // left edge
    EXPECT_EQ(run(w, -10, 160, 1, 0, 12), "###.###....."); // top edge
    EXPECT_EQ(run(w, 65, 318, 0, 1, 12), ".....###.###");  // right edge
    EXPECT_EQ(run(w, 128, 160, 1, 0, 12), ".....###.###"); // bottom edge
}

TEST(DialogDrawing, AlertIconAndDefaultButtonOutline) {
    DialogWorld w;
    w.tb.getNewDialog(300, "Could not open file, Error = -43");
    for (int64_t i = 0; i < 32; ++i) {
        for (int64_t j = 0; j < 32; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            const bool black = ((cautionIcon[static_cast<size_t>(i)] >> (31 - j)) & 1) != 0;
            ASSERT_EQ(w.screen.pixel(110 + j, 90 + i),
                      black); // screen rows 90-121, columns 110-141
        }
    }
    // Across the left side and the top of "Cancel": the three-pixel outline four pixels
    // outside the button, a white gap, the button's own one-pixel frame.
    EXPECT_EQ(run(w, 100, 8, 0, 1, 7), ".###.#.");
    EXPECT_EQ(run(w, 85, 48, 1, 0, 7), ".###.#.");
    // Only the default button of the alert has it.
    EXPECT_EQ(run(w, 100, 225, 0, 1, 7), ".....#.");
    DialogWorld other;
    other.tb.getNewDialog(301, "1");
    EXPECT_EQ(run(other, 100, 115, 0, 1, 7), ".....#.");
}

// The toolbox knows only the templates it is handed: the same items with a number of
// the program's choosing draw the icon and the outline exactly when the kind is alert.
TEST(DialogDrawing, TheTemplatesKindAloneMakesAnAlert) {
    using Kind = Toolbox::DItem::Kind;
    const std::vector<Toolbox::DItem> items = {
        {Kind::button, Rect(13, 90, 83, 110), "Stop"},
        {Kind::staticText, Rect(60, 10, 300, 70), "Mind ^0"},
    };
    struct Case {
        Toolbox::DialogTemplate::Kind kind;
        bool decorated;
    };
    for (const Case& c : {Case{Toolbox::DialogTemplate::Kind::alert, true},
                          Case{Toolbox::DialogTemplate::Kind::dialog, false}}) {
        SCOPED_TRACE(c.decorated ? "alert" : "dialog");
        DialogWorld w;
        w.tb.setDialogTemplates({{7, {c.kind, items}}});
        w.tb.getNewDialog(7, "the gap");
        EXPECT_EQ(w.tb.ditl(7).size(), 2u);
        EXPECT_FALSE(w.tb.hasItem(300, 1)); // the game's dialogs were replaced
        EXPECT_EQ(run(w, 100, 8, 0, 1, 7), c.decorated ? ".###.#." : ".....#.");
        EXPECT_EQ(allOf(w, Rect(10, 20, 42, 52), false), !c.decorated); // the icon's square
    }
}

TEST(DialogDrawing, ButtonTitleIsCentredOnItsBaseline) {
    DialogWorld w;
    w.tb.getNewDialog(301, "1");
    Reference ref;
    const int64_t width = ref.qd.stringWidth("OK");
    ref.text("OK", 120 + (70 - width) / 2, 104); // baseline 90 + 29 / 2
    const Rect inside(123, 93, 187, 107);        // within the rounded frame
    EXPECT_EQ(dump(w, inside), ref.dump(inside));
}

TEST(DialogDrawing, RadioShowsItsDotForAnyNonZeroValue) {
    struct Case {
        std::optional<int64_t> value;
        bool dot;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{7, true},
                          Case{-1, true}}) {
        SCOPED_TRACE(c.value ? std::to_string(*c.value) : "absent");
        DialogWorld w;
        const std::shared_ptr<Dialog> d = w.tb.getNewDialog(302, "");
        if (c.value) w.tb.setCtlValue(*d, 2, *c.value);
        // Item 2 at (50, 110): the circle spans rows 54-65 and columns 112-123.
        EXPECT_EQ(run(w, 54, 118, 1, 0, 12), c.dot ? "#..######..#" : "#..........#");
        EXPECT_EQ(run(w, 60, 112, 0, 1, 12), c.dot ? "#..######..#" : "#..........#");
    }
}

TEST(DialogDrawing, RadioLabelSitsRightOfTheCircle) {
    DialogWorld w;
    w.tb.getNewDialog(302, "");
    Reference ref;
    ref.text("2", 240 + 17, 70 + 29 / 2); // item 11
    const Rect label(255, 70, 290, 90);
    EXPECT_EQ(dump(w, label), ref.dump(label));
}

TEST(DialogDrawing, EditFieldFrameTextAndSelection) {
    DialogWorld w;
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "1");
    // The frame of the field (60, 60, 75, 250) is the rectangle (57, 57, 78, 253).
    EXPECT_TRUE(allOf(w, Rect(57, 57, 253, 58), true));
    EXPECT_TRUE(allOf(w, Rect(57, 77, 253, 78), true));
    EXPECT_TRUE(allOf(w, Rect(57, 57, 58, 78), true));
    EXPECT_TRUE(allOf(w, Rect(252, 57, 253, 78), true));
    EXPECT_TRUE(allOf(w, Rect(58, 58, 252, 77), false));
    EXPECT_TRUE(allOf(w, Rect(56, 56, 254, 57), false));

    w.tb.setIText(*d, "Ada");
    Reference ref;
    ref.text("Ada", 60, 72);
    const Rect field(58, 58, 252, 77);
    EXPECT_EQ(dump(w, field), ref.dump(field));

    // The selected characters are inverted over the field's height; an empty
    // selection draws no caret.
    const int64_t x1 = 60 + ref.qd.stringWidth("A");
    const int64_t x2 = 60 + ref.qd.stringWidth("Ada");
    w.tb.selIText(*d, 1, 3);
    EXPECT_EQ(run(w, 60, x1 - 1, 0, 1, 3), ".##");
    EXPECT_EQ(run(w, 74, x2 - 1, 0, 1, 2), "#.");
    EXPECT_FALSE(w.black(75, x1));
    w.tb.selIText(*d, 1, 1);
    EXPECT_EQ(dump(w, field), ref.dump(field));
}

// A text wider than the field is cut at the field's edge, and its selection with it: the
// dialog outside the field looks as it does with the field empty.
TEST(DialogDrawing, ALongTextAndItsSelectionStayInsideTheField) {
    DialogWorld w;
    const std::shared_ptr<Dialog> d = w.tb.getNewDialog(301, "1");
    const Screen::Snapshot empty = w.screen.snapshot();
    const std::string text(60, 'W');
    Reference ref;
    ASSERT_GT(ref.qd.stringWidth(text), Toolbox::dialogRect.width()); // beyond the screen
    const Rect field = Rect(60, 60, 250, 75).offsetBy(DialogWorld::screenPoint(0, 0));
    w.tb.setIText(*d, text);
    EXPECT_EQ(changedOutside(empty.bytes, w.screen.snapshot().bytes, field), 0);
    w.tb.selIText(*d, 0, 60);
    EXPECT_EQ(changedOutside(empty.bytes, w.screen.snapshot().bytes, field), 0);
    EXPECT_EQ(run(w, 60, 60, 0, 1, 190), std::string(190, '#')) << "inverted to the edge";
}

TEST(DialogDrawing, StaticTextWrapsAndSubstitutesParam0) {
    DialogWorld w;
    const std::string error = "Could not open file, Error = -43";
    w.tb.getNewDialog(300, error);
    Reference ref;
    const Rect box(60, 10, 300, 70);
    ref.textBox("Score file error: " + error, box);
    EXPECT_EQ(dump(w, box), ref.dump(box));
}

TEST(DialogDrawing, StaticTextDropsTheLineThatNoLongerFits) {
    DialogWorld w;
    // A long player "number" pushes item 3 of dialog 301 (10, 30, 50, 300) to four
    // lines; baselines 22 and 38 fit, 54 does not.
    const std::string param0 = "one two three four five six seven eight nine ten eleven";
    w.tb.getNewDialog(301, param0);
    Reference ref;
    const std::string text = "Congratulations player " + param0 +
                             ", your score is in the top ten.  Please enter your name.";
    ASSERT_GE(
        wrapLines(text, 270, [&](std::string_view t) { return ref.qd.stringWidth(t); }).size(), 3u);
    const Rect box(30, 10, 300, 50);
    ref.textBox(text, box);
    EXPECT_EQ(dump(w, box), ref.dump(box));
    EXPECT_TRUE(allOf(w, Rect(30, 42, 300, 50), false)); // nothing of a third line
}

TEST(DialogDrawing, InversionsTwiceRestoreThePicture) {
    DialogWorld w;
    w.tb.getNewDialog(300, "x");
    const Screen::Snapshot before = w.screen.snapshot();
    w.tb.invertRect(Rect(10, 10, 50, 30));
    w.tb.invertRoundRect(Rect(200, 100, 260, 130), 14);
    EXPECT_NE(w.screen.snapshot().bytes, before.bytes);
    w.tb.invertRoundRect(Rect(200, 100, 260, 130), 14);
    w.tb.invertRect(Rect(10, 10, 50, 30));
    EXPECT_EQ(w.screen.snapshot().bytes, before.bytes);
}

TEST(DialogDrawing, UnclippedShapesStopAtTheScreenEdge) {
    DialogWorld w;
    // Straddling the right edge: nothing may wrap round into the next row's left end.
    w.tb.invertRect(Rect(500, 10, 530, 12));
    w.tb.frameRoundRect(Rect(490, 20, 540, 40), 16, 3);
    for (int64_t v = 0; v < 60; ++v) EXPECT_FALSE(w.screen.pixel(0, v)) << v;
    EXPECT_TRUE(w.screen.pixel(511, 10));
}
