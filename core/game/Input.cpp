// Input.cpp — the game's side of input: the six buttons below the playfield, the event
// poll every wait and mover calls, button commands and firing clicks, the keyboard
// commands, the aiming cursor, the refill of the centre base, and quitting.
#include <array>

#include "game/Game.h"
#include "sound/FTSound.h"

namespace {

enum Command : int64_t {
    resetCommand = 1,
    onePlayerCommand = 2,
    twoPlayerCommand = 3,
    endGameCommand = 4,
    quitCommand = 5,
    setupCommand = 7,
};

// The buttons in the window strip's local coordinates, in creation order.
struct ButtonRow {
    int64_t left, top, right, bottom, command;
};
constexpr std::array<ButtonRow, 6> gButtons = {{
    {20, 2, 90, 22, setupCommand},
    {100, 2, 170, 22, resetCommand},
    {180, 2, 250, 22, onePlayerCommand},
    {260, 2, 330, 22, twoPlayerCommand},
    {340, 2, 410, 22, endGameCommand},
    {420, 2, 490, 22, quitCommand},
}};
constexpr std::array<const char*, 6> buttonTitles = {"Setup",    "Reset",    "1 Player",
                                                     "2 Player", "End Game", "Quit"};

constexpr int64_t stripTop = 317;          // screen row of the window strip's origin
constexpr int64_t aimingTop = 75;          // the aiming band, rows 75-234
constexpr int64_t aimingBottomLimit = 235; // first row below it for the cursor shape
constexpr Rect aimingPin = Rect(16, 75, 496, 234);
constexpr int64_t waveSoundDuration = 240;

const ButtonRow* buttonAt(Point where) {
    const int64_t v = where.v - stripTop;
    for (const ButtonRow& row : gButtons)
        if (2 <= v && v < 22 && row.left <= where.h && where.h < row.right) return &row;
    return nullptr;
}

int64_t lowerCase(int64_t key) { return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key; }

} // namespace

void Game::MakeButtons() {
    std::array<Toolbox::Control*, 6> made{};
    for (size_t i = 0; i < gButtons.size(); ++i) {
        const ButtonRow& row = gButtons[i];
        made[i] = &tb.newControl(Rect(row.left, row.top, row.right, row.bottom), buttonTitles[i]);
    }
    gSetupButton = made[0];
    gResetButton = made[1];
    g1PlayerButton = made[2];
    g2PlayerButton = made[3];
    gEndButton = made[4];
    gQuitButton = made[5];
}

void Game::DoEvents() {
    if (gWaveOn == 0) {
        tb.tickCount();
        const Point p = tb.getMouse();
        const bool overBand = aimingTop <= p.v && p.v < aimingBottomLimit;
        tb.setCursor(overBand ? CursorKind::cross : CursorKind::arrow);
    }
    if (gWaveOn != 0 || gBoom != 0) tb.sound().setDuration(waveSoundDuration);
    for (;;) {
        Toolbox::EventRecord event;
        if (!tb.getNextEvent(event)) return;
        bool goOn = true;
        if (event.what == Toolbox::mouseDown) goOn = DoMouseDown(event);
        if (event.what == Toolbox::keyDown) goOn = DoKeyDown(event);
        if (!goOn) return;
    }
}

Toolbox::Control& Game::ButtonFor(int64_t command) {
    switch (command) {
    case setupCommand:
        return *gSetupButton;
    case resetCommand:
        return *gResetButton;
    case onePlayerCommand:
        return *g1PlayerButton;
    case twoPlayerCommand:
        return *g2PlayerButton;
    case endGameCommand:
        return *gEndButton;
    default:
        return *gQuitButton;
    }
}

// The firing click: an interceptor from the centre base, or a bonk when it is empty.
void Game::FireAt(Point where) {
    if (gCenterAmmo >= 1) {
        const int64_t fired = FireMissile(250, where.h, where.v, 20);
        if (fired != 0) gCenterAmmo -= 1;
        if (gCenterAmmo == 0) RefillCenter();
    } else if (gVolume != 0 && gBonk == 0) {
        gBonk = 6;
    }
}

bool Game::DoMouseDown(const Toolbox::EventRecord& event) {
    const ButtonRow* row = buttonAt(event.where);
    if (row == nullptr) {
        if (gWaveOn != 0) FireAt(event.where);
        return true;
    }
    const int64_t command = row->command;
    if (gWaveOn != 0)
        return command == onePlayerCommand || command == twoPlayerCommand ||
               command == endGameCommand;

    gClockRunning = 0;
    SoundOff();
    const int64_t t = tb.trackControl(ButtonFor(command));
    gClockRunning = 1;
    if (t == 0) {
        SoundOn();
        return false;
    }
    switch (command) {
    case resetCommand:
        gAbort = 1;
        break;
    case onePlayerCommand:
        gAbort = 1;
        gTwoPlayers = 0;
        break;
    case twoPlayerCommand:
        gAbort = 1;
        gTwoPlayers = 1;
        break;
    case endGameCommand:
        if (gInGame != 0) {
            gEndGame = 1;
            gAbort = 1;
        } else {
            SoundOn();
        }
        break;
    case setupCommand:
        SetupDialog();
        gAbort = 1;
        break;
    case quitCommand:
        QuitCommand();
    }
    return true;
}

// Holds the game until a key is pressed; clicks meanwhile are lost.
void Game::Pause() {
    gClockRunning = 0;
    SoundOff();
    Toolbox::EventRecord e;
    for (;;)
        if (tb.getNextEvent(e) && e.what == Toolbox::keyDown) break;
    gClockRunning = 1;
    SoundOn();
}

void Game::SetVolume(int64_t v) {
    if (v == gVolume) return;
    gVolume = v;
    tb.setSoundVol(v);
    if (v != 0) {
        SoundOn();
    } else {
        SoundOff();
    }
}

bool Game::DoKeyDown(const Toolbox::EventRecord& event) {
    const int64_t key = lowerCase(event.message & 0xFF);
    if (key >= '0' && key <= '7') {
        SetVolume(key - '0');
        return true;
    }
    if (key == 'q') QuitCommand();
    switch (key) {
    case ' ':
        Pause();
        break;
    case 'e':
        if (gInGame != 0) {
            gEndGame = 1;
            gAbort = 1;
        }
        break;
    case 'r':
        gAbort = 1;
        break;
    case 's':
        ToggleSound();
        break;
    default:
        break;
    }
    return true;
}

void Game::PinCursor() {
    tb.setCrsrPin(aimingPin);
    tb.setCursor(CursorKind::cross);
}

// Only the centre base fires; the side bases are its reserve, left first. The side's
// own display is left for the wave loop to count down.
void Game::RefillCenter() {
    int64_t& side = gLeftAmmo > 0 ? gLeftAmmo : gRightAmmo;
    if (side <= 0) return;
    const int64_t n = side;
    gCenterAmmo = n;
    gCenterShown = n;
    side = 0;
    DrawAmmo(n, 250);
}

void Game::QuitCommand() {
    tb.setCrsrPin(wholeScreenPin);
    Quit();
}

void Game::Quit() {
    SoundOff();
    for (VBLTask* task : {&gTuneVBL, &gBoomVBL, &gBombVBL, &gPlaneVBL, &gSirenVBL, &gClockVBL})
        tb.vRemove(*task);
    tb.setSoundVol(gOldVolume);
    tb.exitToShell();
}
