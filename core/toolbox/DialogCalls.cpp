// DialogCalls.cpp — opening, changing, running and closing dialogs, and the dialog port
// every dialog's contents are drawn in.
#include <string>

#include "base/Fatal.h"
#include "toolbox/Dialog.h"
#include "toolbox/DialogText.h"
#include "toolbox/Toolbox.h"

namespace {
constexpr int64_t editItem = 2; // the one edit field of the item lists
} // namespace

// The port's bounds start at 0,0 while its origin is the dialog box's corner on the screen, so
// everything in steps works in dialog coordinates. The port lives only for this call, so steps
// must not keep a pointer to it.
void Toolbox::inDialog(const std::function<void()>& steps) {
    GrafPort port(Rect(0, 0, dialogRect.width(), dialogRect.height()),
                  Point(dialogRect.left, dialogRect.top));
    port.txSize = 12;
    PortSaver saver(qd, port);
    steps();
}

// Measures inside the dialog port because the width depends on the port's text size, 12 here, and
// not on whatever port the caller has current.
int64_t Toolbox::dialogStringWidth(std::string_view text) {
    int64_t width = 0;
    inDialog([&] { width = qd.stringWidth(text); });
    return width;
}

std::shared_ptr<Dialog> Toolbox::getNewDialog(int64_t dialogID, const std::string& param0) {
    auto dialog = std::make_shared<Dialog>(dialogID, param0);
    setOpenDialog(dialog);
    drawDialog(*dialog);
    return dialog;
}

// The caret goes after the last character, counted in code points and not in bytes: "é" takes two
// bytes but puts the caret at 1.
void Toolbox::setIText(Dialog& dialog, const std::string& text) {
    dialog.setText(text);
    const int64_t end = characterCount(text);
    dialog.setSelection(TextSelection{end, end});
    inDialog([&] { drawItem(dialog, editItem); });
}

void Toolbox::selIText(Dialog& dialog, int64_t start, int64_t end) {
    // Equal ends are allowed and mean a caret. Ends beyond the text are stored as given; drawing
    // and key handling limit them to the text later.
    if (start > end)
        ktFatal("selIText: selection " + std::to_string(start) + ".." + std::to_string(end) +
                " of dialog " + std::to_string(dialog.id()) + " runs backwards");
    dialog.setSelection(TextSelection{start, end});
    inDialog([&] { drawItem(dialog, editItem); });
}

// Changes and redraws this one item only, so switching off the other radios of a group is up to
// the caller.
void Toolbox::setCtlValue(Dialog& dialog, int64_t item, int64_t value) {
    dialog.setValue(item, value);
    inDialog([&] { drawItem(dialog, item); });
}

int64_t Toolbox::modalDialog() {
    const std::shared_ptr<Dialog> dialog = openDialog_; // kept alive while it runs
    // With no dialog open the answer is item 1 at once, without waiting for input.
    return dialog ? runModal(*dialog) : 1;
}

void Toolbox::disposDialog(Dialog& /*dialog*/) { setOpenDialog(nullptr); }

int64_t Toolbox::cautionAlert(int64_t dialogID, const std::string& param0) {
    host_->beep();
    const std::shared_ptr<Dialog> dialog = getNewDialog(dialogID, param0);
    const int64_t item = modalDialog();
    // The local shared pointer still owns the dialog here, so the reference stays valid whatever
    // the modal loop did.
    disposDialog(*dialog);
    return item;
}
