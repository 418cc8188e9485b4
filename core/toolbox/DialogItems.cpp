// DialogItems.cpp — the dialog templates the program hands over, their items, and the
// centre of an item on the screen.
#include <string>

#include "base/Fatal.h"
#include "toolbox/Toolbox.h"

void Toolbox::setDialogTemplates(DialogTemplates templates) {
    dialogTemplates_ = std::move(templates);
}

// The reference points into the template map, so it must not be kept across a call to
// setDialogTemplates.
const Toolbox::DialogTemplate& Toolbox::dialogTemplate(int64_t dialogID) const {
    const auto found = dialogTemplates_.find(dialogID);
    if (found == dialogTemplates_.end())
        ktFatal("dialog " + std::to_string(dialogID) + " has no item list");
    return found->second;
}

// Returns null for an unknown dialog where dialogTemplate is fatal, which lets hasItem answer
// false instead of ending the program.
const std::vector<Toolbox::DItem>* Toolbox::findDitl(int64_t dialogID) const {
    const auto found = dialogTemplates_.find(dialogID);
    return found == dialogTemplates_.end() ? nullptr : &found->second.items;
}

bool Toolbox::hasItem(int64_t dialogID, int64_t item) const {
    const std::vector<DItem>* list = findDitl(dialogID);
    // Items are numbered from 1: in a list of three, 1 to 3 pass while 0 and 4 fail.
    return list != nullptr && item >= 1 && item <= static_cast<int64_t>(list->size());
}

const std::vector<Toolbox::DItem>& Toolbox::ditl(int64_t dialogID) const {
    return dialogTemplate(dialogID).items;
}

const Toolbox::DItem& Toolbox::ditem(int64_t dialogID, int64_t item) const {
    if (!hasItem(dialogID, item))
        ktFatal("dialog " + std::to_string(dialogID) + " has no item " + std::to_string(item));
    // The check above guarantees item is at least 1, so the subtraction cannot turn into a huge
    // unsigned index.
    return ditl(dialogID)[static_cast<size_t>(item - 1)];
}

Point Toolbox::itemCenter(int64_t dialogID, int64_t item) const {
    const Rect& r = ditem(dialogID, item).rect;
    // Item rectangles are relative to the dialog, so its corner is added to reach screen
    // coordinates. Halves round down: edges 10 and 25 give 17 before the shift.
    return Point((r.left + r.right) / 2 + dialogRect.left, (r.top + r.bottom) / 2 + dialogRect.top);
}
