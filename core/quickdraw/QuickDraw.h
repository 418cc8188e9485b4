// QuickDraw.h — the drawing engine: rectangles in three patterns, one-pixel lines and
// bitmap text, always through the current port and clipped to it.
//
// Each drawing call holds the screen's lock for its whole work and counts one change.
#pragma once

#include <cstdint>
#include <string_view>

#include "quickdraw/Font.h"
#include "quickdraw/GrafPort.h"
#include "quickdraw/Screen.h"

class QuickDraw {
public:
    QuickDraw(Screen& screen, GrafPort& port);

    Screen& screen;
    GrafPort* thePort; // the current port, never null
    const Font font;   // the 12-point system font

    // Port state, on the current port.
    void moveTo(int64_t h, int64_t v);
    void penPat(Pat pat);
    void backPat(Pat pat);
    void textMode(int64_t mode);
    void textSize(int64_t size);
    void textFace(Style style);

    // Drawing, in local coordinates of the current port.
    void fillRect(const Rect& rect, Pat pat);
    void eraseRect(const Rect& rect);
    void lineTo(int64_t h, int64_t v);
    void drawString(std::string_view text);
    int64_t stringWidth(std::string_view text) const;

    // The port's drawing area in screen coordinates, cut to the screen.
    static Rect clipRect(const GrafPort& port);
    // Whether the pattern inks the pixel at local (h, v).
    static bool patternInks(Pat pat, int64_t h, int64_t v);
};

// Makes `port` current for the life of the guard and restores the previous port.
class PortSaver {
public:
    PortSaver(QuickDraw& qd, GrafPort& port) : qd_(qd), saved_(qd.thePort) { qd.thePort = &port; }
    ~PortSaver() { qd_.thePort = saved_; }
    PortSaver(const PortSaver&) = delete;
    PortSaver& operator=(const PortSaver&) = delete;

private:
    QuickDraw& qd_;
    GrafPort* saved_;
};
