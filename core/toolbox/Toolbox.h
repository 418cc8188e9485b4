// Toolbox.h — the emulated machine the game runs on: its tick clock and vertical-blank
// task queue, events, mouse and cursor, random numbers, files, the window strip with
// its push buttons, dialogs and the sound driver.
//
// Nothing runs asynchronously. Ticks of 1/60 s are counted from the host's clock, and
// every toolbox call that polls the clock runs one pass of the task queue per elapsed
// tick, on the game thread. The operations are defined in the files of their topics:
// Toolbox.cpp (clock and tasks), Events.cpp, Windows.cpp, ToolboxSound.cpp and the
// Dialog Manager's files (Dialog*.cpp, ModalDialog.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "quickdraw/GrafPort.h"
#include "quickdraw/QuickDraw.h"
#include "quickdraw/Screen.h"
#include "toolbox/MacHost.h"

class FTSound;
class Dialog;

// A vertical-blank task. Its owner sets vblAddr and vblCount, installs it, and re-arms
// it from its callback by storing a new count; the queue never re-arms a task.
struct VBLTask {
    std::function<void()> vblAddr; // what runs when the task comes due
    int64_t vblCount = 0;          // ticks until due; 0 or less is dormant
    int64_t vblPhase = 0;          // the owner's; the queue does not read it
    int64_t qType = 0;             // the owner's; the queue does not read it
};

class Toolbox {
public:
    // Event codes.
    static constexpr int64_t nullEvent = 0;
    static constexpr int64_t mouseDown = 1;
    static constexpr int64_t keyDown = 3;
    static constexpr int64_t updateEvt = 6;
    // File result codes (a failed write answers writErr).
    static constexpr int64_t noErr = 0;
    static constexpr int64_t fnfErr = -43;
    static constexpr int64_t eofErr = -39;
    static constexpr int64_t writErr = -34;
    // Part code of a press that ended inside a button.
    static constexpr int64_t inButton = 10;

    struct EventRecord {
        int64_t what = nullEvent;
        int64_t message = 0; // key events: the character code 0-255
        Point where;         // screen coordinates, pinned
    };

    // A push button of the window strip.
    struct Control {
        const Rect rect; // windowPort local coordinates
        const std::string title;
        int64_t hilite = 0; // 0 normal, 10 pressed, 255 inactive

        Control(const Rect& r, std::string t) : rect(r), title(std::move(t)) {}
    };

    // An item of a dialog's item list.
    struct DItem {
        enum class Kind { button, radio, editText, staticText };
        Kind kind;
        Rect rect; // dialog-local
        std::string text;
    };
    // A dialog as the program describes it: an alert also shows the caution icon and
    // outlines its first item, the default button.
    struct DialogTemplate {
        enum class Kind { dialog, alert };
        Kind kind = Kind::dialog;
        std::vector<DItem> items;
    };
    using DialogTemplates = std::map<int64_t, DialogTemplate>;

    // Every dialog's frame on the screen.
    static constexpr Rect dialogRect = Rect(100, 70, 420, 200);

    Toolbox(std::shared_ptr<MacHost> host, Screen& screen);
    ~Toolbox();
    Toolbox(const Toolbox&) = delete;
    Toolbox& operator=(const Toolbox&) = delete;

    MacHost& host() { return *host_; }
    Screen& screen() { return screen_; }

    // The drawing ports: the playfield (rows 0-316) and the button strip (rows 317-340,
    // columns 1-510).
    GrafPort gamePort;
    GrafPort windowPort;
    QuickDraw qd;

    // --- Clock and vertical-blank tasks (Toolbox.cpp) ---
    int64_t ticks() const { return ticks_; }
    const std::vector<VBLTask*>& vblQueue() const { return vblQueue_; }
    void service();
    int64_t tickCount();
    void waitForNextTick();
    void vInstall(VBLTask& task);
    void vRemove(VBLTask& task);

    // --- Events, mouse, cursor, random numbers, files (Events.cpp) ---
    bool getNextEvent(EventRecord& event);
    bool button();
    Point getMouse();
    Point mousePoint();
    void flushEvents();
    void setCursor(CursorKind kind);
    void setCrsrPin(const Rect& rect);
    const Rect& crsrPin() const { return crsrPin_; }
    Point pin(Point p) const;
    int16_t random();
    int32_t randSeed = 1;
    struct FileResult {
        int64_t result;
        std::vector<uint8_t> bytes;
    };
    FileResult readFile(const std::string& name);
    int64_t writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
    [[noreturn]] void exitToShell();

    // --- The window strip and its push buttons (Windows.cpp) ---
    void newWindow();
    void setPort(GrafPort& port);
    Control& newControl(const Rect& rect, const std::string& title);
    void drawControl(Control& control);
    void hiliteControl(Control& control, int64_t value);
    int64_t trackControl(Control& control);
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    // --- Sound driver (ToolboxSound.cpp) ---
    FTSound& sound() { return *sound_; }
    VBLTask soundVBL; // the driver's own task, serviced after the queue in every pass
    void startSound();
    int64_t soundIOResult();
    void setSoundVol(int64_t volume);
    int64_t getSoundVol();

    // --- Dialogs (the Dialog*.cpp and ModalDialog.cpp files) ---
    // The program's dialogs, by number; the toolbox knows no others. (DialogItems.cpp)
    void setDialogTemplates(DialogTemplates templates);
    // A dialog's template; a number without one is a programming error.
    const DialogTemplate& dialogTemplate(int64_t dialogID) const;
    // The item list of a dialog; a number without a list is a programming error.
    const std::vector<DItem>& ditl(int64_t dialogID) const;
    const std::vector<DItem>* findDitl(int64_t dialogID) const;
    bool hasItem(int64_t dialogID, int64_t item) const;
    // Item `item` (from 1); outside its list it is a programming error.
    const DItem& ditem(int64_t dialogID, int64_t item) const;
    // The screen point at the centre of an item.
    Point itemCenter(int64_t dialogID, int64_t item) const;
    std::shared_ptr<Dialog> openDialog() const { return openDialog_; }
    std::shared_ptr<Dialog> shownDialog() const;
    // Opens and draws a dialog; "^0" in its static texts reads param0. (DialogCalls.cpp)
    std::shared_ptr<Dialog> getNewDialog(int64_t dialogID, const std::string& param0);
    // The edit field (item 2): its text with the caret at the end, or a selection.
    void setIText(Dialog& dialog, const std::string& text);
    void selIText(Dialog& dialog, int64_t start, int64_t end);
    void setCtlValue(Dialog& dialog, int64_t item, int64_t value);
    // Runs the open dialog until an item is hit; 1 at once when none is open.
    int64_t modalDialog();
    // Forgets the open dialog; its picture stays on the screen for the caller to repaint.
    void disposDialog(Dialog& dialog);
    // Beeps, then opens, runs and closes the dialog; returns the item hit.
    int64_t cautionAlert(int64_t dialogID, const std::string& param0);
    // Drawing (DialogDrawing.cpp). drawItem draws into the current port; the others
    // work in its local coordinates, unclipped by the port.
    void drawDialog(Dialog& dialog);
    void drawItem(Dialog& dialog, int64_t item);
    void frameRoundRect(const Rect& rect, int64_t diameter, int64_t pen);
    void invertRect(const Rect& rect);
    void invertRoundRect(const Rect& rect, int64_t diameter);

private:
    friend class ModalSession; // one run of the modal loop (ModalDialog.cpp)
    // Runs the steps in a fresh dialog port, then restores the current port.
    void inDialog(const std::function<void()>& steps);
    int64_t dialogStringWidth(std::string_view text);
    void drawButtonItem(const DItem& item);
    void drawRadioItem(Dialog& dialog, int64_t n, const DItem& item);
    void drawEditItem(Dialog& dialog, const DItem& item);
    // invertRect of the part of rect inside the edit field's rectangle: a selection or
    // caret of a text wider than the field marks nothing beyond it.
    void invertInField(const Rect& rect, const Rect& field);
    void textBox(std::string_view text, const Rect& rect);
    void drawIcon(const Rect& rect);
    void paintOval(const Rect& rect, bool black);
    int64_t runModal(Dialog& dialog);
    bool trackItem(Dialog& dialog, int64_t n);
    void showTracked(Dialog& dialog, int64_t n, bool highlighted);
    void flash(const DItem& item);

private:
    void soundDriverTick();
    void paintWindow();
    void setOpenDialog(std::shared_ptr<Dialog> dialog);

    std::shared_ptr<MacHost> host_;
    Screen& screen_;
    std::unique_ptr<FTSound> sound_;
    double start_ = 0;
    int64_t ticks_ = 0;
    int64_t serviced_ = 0;
    std::vector<VBLTask*> vblQueue_;
    Rect crsrPin_ = wholeScreenPin;
    CursorKind cursor_ = CursorKind::arrow;
    std::vector<std::unique_ptr<Control>> controls_;
    bool windowNeedsUpdate_ = false;
    DialogTemplates dialogTemplates_;
    std::shared_ptr<Dialog> openDialog_;
    mutable std::mutex dialogLock_;
    std::shared_ptr<Dialog> shownDialog_;
};
