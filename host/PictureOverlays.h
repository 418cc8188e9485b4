// PictureOverlays.h — what a host draws over its copy of the game's picture, never into
// the game's frame buffer: the game's cursor, kept inside its pin, and the About box.
//
//   drawAboutBox(bits, lines);  drawCursor(bits, kind, clampToPin(mouse, pin));
//
// The cursor lives only in the displayed picture (and in captures of it); its images are
// the toolbox's (toolbox/Cursors.h).
#pragma once

#include <span>
#include <string_view>

#include "quickdraw/Screen.h"
#include "toolbox/Cursors.h"
#include "toolbox/MacHost.h"

// The mouse position kept inside the pin rectangle, its bottom and right included.
Point clampToPin(Point p, const Rect& pin);

// Draws the cursor with its hot spot at `at` into one-bit pixels (1 = black): where the
// mask is set the data bit is painted, where only the data bit is set the pixel is
// inverted. The parts off the screen are cut off.
void drawCursor(Screen::Bits& bits, CursorKind kind, Point at);

// The About box: the lines of text centred on the screen in a white box with the
// classic alert's double black frame.
Rect aboutBoxRect(std::span<const std::string_view> lines);
void drawAboutBox(Screen::Bits& bits, std::span<const std::string_view> lines);
