// DialogItems.cpp — the built-in item lists of dialogs 300 (score-file error), 301
// (name entry) and 302 (setup), and the centre of an item on the screen.
#include <map>
#include <string>

#include "toolbox/Fatal.h"
#include "toolbox/Toolbox.h"

namespace {

using Kind = Toolbox::DItem::Kind;

// Rectangles as the lists give them: top, left, bottom, right (dialog-local).
Toolbox::DItem item(Kind kind, int64_t top, int64_t left, int64_t bottom, int64_t right,
                    std::string text = "") {
    // Rect takes left, top, right, bottom, so the list order is swapped here: 90, 13, 110, 83
    // becomes Rect(13, 90, 83, 110).
    return Toolbox::DItem{kind, Rect(left, top, right, bottom), std::move(text)};
}

// Built on the first call and constant afterwards, so pointers and references into it stay good
// until the program exits. An item's number is its position in the list, counted from 1, so
// inserting or moving an entry renumbers those after it. In dialog 302, "Play" is 1, the level
// buttons are 2-5 for player 1 and 6-9 for player 2, and the player counts are 10 and 11.
const std::map<int64_t, std::vector<Toolbox::DItem>>& itemLists() {
    static const std::map<int64_t, std::vector<Toolbox::DItem>> lists = {
        {300,
         {
             item(Kind::button, 90, 13, 110, 83, "Cancel"),
             item(Kind::button, 90, 230, 110, 300, "Retry"),
             item(Kind::staticText, 10, 60, 70, 300, "Score file error: ^0"),
         }},
        {301,
         {
             item(Kind::button, 90, 120, 110, 190, "OK"),
             item(Kind::editText, 60, 60, 75, 250),
             item(Kind::staticText, 10, 30, 50, 300,
                  "Congratulations player ^0, your score is in the top ten.  Please enter "
                  "your name."),
         }},
        {302,
         {
             item(Kind::button, 100, 220, 120, 290, "Play"),
             item(Kind::radio, 50, 110, 70, 130),
             item(Kind::radio, 50, 130, 70, 150),
             item(Kind::radio, 50, 150, 70, 170),
             item(Kind::radio, 50, 170, 70, 190),
             item(Kind::radio, 70, 110, 90, 130),
             item(Kind::radio, 70, 130, 90, 150),
             item(Kind::radio, 70, 150, 90, 170),
             item(Kind::radio, 70, 170, 90, 190),
             item(Kind::radio, 50, 240, 70, 290, "1"),
             item(Kind::radio, 70, 240, 90, 290, "2"),
             item(Kind::staticText, 20, 50, 40, 190, "Starting Level"),
             item(Kind::staticText, 53, 20, 70, 100, "Player 1"),
             item(Kind::staticText, 73, 20, 90, 100, "Player 2"),
             item(Kind::staticText, 90, 113, 110, 130, "1"),
             item(Kind::staticText, 90, 133, 110, 150, "2"),
             item(Kind::staticText, 90, 153, 110, 170, "3"),
             item(Kind::staticText, 90, 173, 110, 190, "4"),
             item(Kind::staticText, 5, 220, 40, 310, "Number of Players"),
         }},
    };
    return lists;
}

} // namespace

// Gives null for an unknown dialog, which lets hasItem answer without stopping the program; ditl
// turns the same null into a fatal error.
const std::vector<Toolbox::DItem>* Toolbox::findDitl(int64_t dialogID) {
    const auto& lists = itemLists();
    const auto found = lists.find(dialogID);
    return found == lists.end() ? nullptr : &found->second;
}

bool Toolbox::hasItem(int64_t dialogID, int64_t item) {
    const std::vector<DItem>* list = findDitl(dialogID);
    // The size is cast to signed so that a zero or negative item number compares correctly and is
    // refused.
    return list != nullptr && item >= 1 && item <= static_cast<int64_t>(list->size());
}

const std::vector<Toolbox::DItem>& Toolbox::ditl(int64_t dialogID) {
    const std::vector<DItem>* list = findDitl(dialogID);
    // ktFatal doesn't return, so the dereference below is reached only with a list.
    if (list == nullptr) ktFatal("dialog " + std::to_string(dialogID) + " has no item list");
    return *list;
}

const Toolbox::DItem& Toolbox::ditem(int64_t dialogID, int64_t item) {
    // The check comes before the subtraction, so the index stays within the list. An unknown
    // dialog fails here too, with the message about the item.
    if (!hasItem(dialogID, item))
        ktFatal("dialog " + std::to_string(dialogID) + " has no item " + std::to_string(item));
    return ditl(dialogID)[static_cast<size_t>(item - 1)];
}

// The "OK" button of dialog 301 spans 120-190 across and 90-110 down, so its centre is (155, 100)
// plus the top left corner of dialogRect. That rectangle isn't looked up by dialogID, so the
// result fits the screen only while dialogRect belongs to the dialog asked about.
Point Toolbox::itemCenter(int64_t dialogID, int64_t item) {
    const Rect& r = ditem(dialogID, item).rect;
    return Point((r.left + r.right) / 2 + dialogRect.left, (r.top + r.bottom) / 2 + dialogRect.top);
}
