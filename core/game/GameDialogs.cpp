// GameDialogs.cpp — the game's dialog templates: the score-file alert, the name entry
// and the setup dialog, with their items' kinds, rectangles and texts.
#include "game/GameDialogs.h"

#include <string>

namespace GameDialogs {

namespace {

using Kind = Toolbox::DItem::Kind;
using Template = Toolbox::DialogTemplate;

// Rectangles as the lists give them: top, left, bottom, right (dialog-local).
Toolbox::DItem item(Kind kind, int64_t top, int64_t left, int64_t bottom, int64_t right,
                    std::string text = "") {
    // Rect takes left, top, right, bottom, so the list order is swapped here: Cancel's 90, 13,
    // 110, 83 becomes Rect(13, 90, 83, 110), a button 70 wide and 20 high. Passing the numbers
    // straight through would swap the axes.
    return Toolbox::DItem{kind, Rect(left, top, right, bottom), std::move(text)};
}

} // namespace

// The table is built on the first call and lives until the program ends, so a caller may hold on
// to the reference. Later calls return the same object, and being const it can't be changed
// through it.
const Toolbox::DialogTemplates& templates() {
    // Each entry pairs a dialog id with its kind and items. A ^0 is stored as plain text; nothing
    // here fills it in. The eight untitled radios of the setup dialog form two rows of four, tops
    // 50 and 70, lefts 110 to 170 in steps of 20. The static texts 1 to 4 below them label the
    // columns, so moving a column means moving its label too.
    static const Toolbox::DialogTemplates lists = {
        {fileAlert,
         {Template::Kind::alert,
          {
              item(Kind::button, 90, 13, 110, 83, "Cancel"),
              item(Kind::button, 90, 230, 110, 300, "Retry"),
              item(Kind::staticText, 10, 60, 70, 300, "Score file error: ^0"),
          }}},
        {nameDialog,
         {Template::Kind::dialog,
          {
              item(Kind::button, 90, 120, 110, 190, "OK"),
              item(Kind::editText, 60, 60, 75, 250),
              item(Kind::staticText, 10, 30, 50, 300,
                   "Congratulations player ^0, your score is in the top ten.  Please enter "
                   "your name."),
          }}},
        {setupDialog,
         {Template::Kind::dialog,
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
          }}},
    };
    return lists;
}

} // namespace GameDialogs
