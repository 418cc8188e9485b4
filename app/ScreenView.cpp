// ScreenView.cpp — drawing the picture with SDL's renderer, and the window's input.
#include "app/ScreenView.h"

#include <cstdio>

#include "app/KeyMap.h"

// Without a renderer the constructor returns early: the texture stays null, draw does nothing, and
// the system's cursor remains visible.
ScreenView::ScreenView(Screen& screen_, AppHost& host_, SDL_Window* window_)
    : host(host_), window(window_), composer(screen_) {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        std::fprintf(stderr, "screen: %s\n", SDL_GetError());
        return;
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                static_cast<int>(Screen::width), static_cast<int>(Screen::height));
    if (texture != nullptr) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    // The game draws its own cursor; SDL hides the system's only while it is over our window.
    SDL_ShowCursor(SDL_DISABLE);
    // The mouse may already be over the window, so its position is read here instead of waiting
    // for an event.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    mouseInside = SDL_GetMouseFocus() == window;
    if (mouseInside) host.mouseMoved(screenPointAt(x, y));
}

ScreenView::~ScreenView() {
    // The texture goes first, since destroying a renderer frees its textures too. The window is
    // left to the caller.
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
}

Layout ScreenView::windowLayout() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return fitLayout(w, h);
}

// Measured in output pixels, which on a high-density display outnumber the window's units: a 1024
// x 684 window may have 2048 x 1368 of them. Falls back to the window's own scale when there is no
// output size.
int64_t ScreenView::pixelScale() const {
    int w = 0, h = 0;
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &w, &h) != 0)
        return windowLayout().scale;
    return fitLayout(w, h).scale;
}

Point ScreenView::screenPointAt(int x, int y) const { return screenPoint(x, y, windowLayout()); }

// The global position less the window's corner: a mouse at 300,200 with the window at 100,50 is at
// 200,150 in the window. Left of or above the window the differences are negative.
Point ScreenView::mouseAnywhere() const {
    int x = 0, y = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(window, &left, &top);
    return screenPointAt(x - left, y - top);
}

void ScreenView::showAbout(std::span<const std::string_view> lines) {
    // Only the span is kept, and an empty one means that the box is closed.
    about = lines;
    invalidate();
}

bool ScreenView::closesAbout(const SDL_Event& event) {
    const bool closing = (event.type == SDL_MOUSEBUTTONDOWN) ||
                         (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
    // With no box open the event must go on to the game, so a click or Esc is swallowed only while
    // the box is shown.
    if (!aboutShown() || !closing) return false;
    about = {};
    invalidate();
    return true;
}

void ScreenView::handle(const SDL_Event& event) {
    // First, so that the click or Esc that closes the box does not reach the game as well; other
    // events still do.
    if (closesAbout(event)) return;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        host.mouseMoved(screenPointAt(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            host.mouseDown(screenPointAt(event.button.x, event.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            host.mouseUp(screenPointAt(event.button.x, event.button.y));
        break;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
        handleKey(event.key);
        break;
    case SDL_TEXTINPUT:
        handleText(event.text);
        break;
    default:
        break;
    }
}

void ScreenView::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_ENTER: {
        mouseInside = true;
        // Motion outside the window was not reported, so the host is given the entry point before
        // the redraw.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        host.mouseMoved(screenPointAt(x, y));
        invalidate();
        break;
    }
    case SDL_WINDOWEVENT_LEAVE:
        // Redrawn at once, without the cursor.
        mouseInside = false;
        // The window's own mouse state would keep to the last place inside, so the global position
        // is used.
        host.mouseMoved(mouseAnywhere());
        invalidate();
        break;
    // The picture itself may not have changed here, so the refresh check has to be told to redraw.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        invalidate();
        break;
    default:
        break;
    }
}

// Key repeats count as presses, like the classic keyboard's auto-key.
void ScreenView::handleKey(const SDL_KeyboardEvent& event) {
    // This key was not taken as a command, so the text event that follows it may pass.
    commandText.keyDown(false);
    // Keys with no match here can still arrive as text through handleText. Both paths end in
    // host.keyDown, so a key matched by both would count twice.
    if (const std::optional<uint8_t> key = keyForKeycode(event.keysym.sym)) host.keyDown(*key);
}

void ScreenView::handleText(const SDL_TextInputEvent& event) {
    if (!commandText.passes()) return;
    if (const std::optional<uint8_t> key = keyForText(event.text)) host.keyDown(*key);
}

bool ScreenView::tick() {
    // One reading of the cursor serves both the check and the drawing, so the two cannot disagree.
    const AppHost::CursorState cursor = host.cursorState();
    if (!composer.due(cursor)) return false;
    composer.compose(cursorShown() ? std::optional(cursor) : std::nullopt, about);
    draw();
    return true;
}

// Composes without presenting anything in the window; shown() gives this picture from then on.
const Screen::Bits& ScreenView::picture(bool withCursor) {
    return composer.compose(
        withCursor && cursorShown() ? std::optional(host.cursorState()) : std::nullopt, about);
}

void ScreenView::draw() {
    // Also covers a missing renderer, as the texture is made only after one exists.
    if (texture == nullptr) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    // The pitch is in bytes and a pixel takes 4: a row of 512 pixels has a pitch of at least 2048,
    // so 512 pixels, more if rows are padded.
    expandToPixels(composer.picture(), static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture);
    int w = 0, h = 0;
    // The renderer draws in output pixels, so the layout is fitted to those and not to the window
    // size used for the mouse. At scale 2 the target is 1024 x 684.
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const Layout layout = fitLayout(w, h);
    const SDL_Rect target{static_cast<int>(layout.left), static_cast<int>(layout.top),
                          static_cast<int>(Screen::width * layout.scale),
                          static_cast<int>(Screen::height * layout.scale)};
    // Clearing to black on every draw fills the margins around the picture, as the buffer's old
    // contents cannot be relied on after a present.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}
