// ScreenView.h — the window's content: the frame buffer enlarged by a whole number
// without smoothing, the game's cursor and the About box drawn into the picture, and the window's
// mouse and key input turned into the host bridge's input in screen coordinates.
//
// It never calls the game or the toolbox: it reads the frame buffer (under the screen's
// lock, inside snapshot) and the host's cursor state (under the host's lock), never both
// at once, and redraws only when the refresh check finds a change.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/AppHost.h"
#include "app/KeyMap.h"
#include "host/PictureComposer.h"
#include "host/PictureScaling.h"
#include "quickdraw/Screen.h"

class ScreenView {
public:
    ScreenView(Screen& screen, AppHost& host, SDL_Window* window);
    ~ScreenView();
    ScreenView(const ScreenView&) = delete;
    ScreenView& operator=(const ScreenView&) = delete;

    // Mouse, window, key and text events that are not the program's own commands.
    void handle(const SDL_Event& event);
    // A key-down the program took as its own command: the text it types goes nowhere.
    void commandTaken() { commandText.keyDown(true); }
    // The refresh check, once per pass of the 60 Hz loop: redraws when something changed,
    // and then answers true.
    bool tick();
    // The picture last composed (drawn or captured).
    const Screen::Bits& shown() const { return composer.picture(); }
    // Makes the next tick redraw.
    void invalidate() { composer.invalidate(); }
    // The cursor is drawn also while the mouse is away (a watched replay moves it).
    void drawCursorAlways() { cursorAlways = true; }
    // The cursor is drawn from now until the mouse leaves the window (keys or a
    // controller aimed it).
    void showCursor() {
        mouseInside = true;
        invalidate();
    }
    // The About box over the picture until a click or Esc closes it; the game and the
    // loop go on underneath. The lines must outlive the box.
    void showAbout(std::span<const std::string_view> lines);
    bool aboutShown() const { return !about.empty(); }
    // A click or Esc closes the About box and goes no further; true when it did (handle
    // asks it first; a watched replay, whose input is not the game's, asks it too).
    bool closesAbout(const SDL_Event& event);

    // The picture as the window shows it, the cursor included when the mouse is over the
    // window and `withCursor` is set.
    const Screen::Bits& picture(bool withCursor);
    // Window pixels per screen pixel: the zoom times the display's pixel density.
    int64_t pixelScale() const;

private:
    // The picture's place in the window's coordinates (where mouse positions are given).
    Layout windowLayout() const;
    Point screenPointAt(int x, int y) const;
    // The mouse position in window coordinates, also when it is outside the window.
    Point mouseAnywhere() const;
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleKey(const SDL_KeyboardEvent& event);
    void handleText(const SDL_TextInputEvent& event);
    bool cursorShown() const { return mouseInside || cursorAlways; }
    void draw();

    AppHost& host;
    SDL_Window* const window;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr; // 512 x 342 ARGB, streaming
    CommandText commandText;
    bool mouseInside = false;                // the cursor is drawn only then
    bool cursorAlways = false;               // ...or always
    std::span<const std::string_view> about; // the About box's lines; empty when closed
    PictureComposer composer;
};
