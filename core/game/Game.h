// Game.h — the arcade game itself: one object holding every piece of game state as a
// field (g-prefixed, in the order the game declares them) and the game's procedures
// as its operations.
//
//   Game game(tb);
//   game.run(); // never returns
//
// The operations are defined in the files of their topics; each section below names
// its file. Everything runs on the game thread; the vertical-blank tasks run nested
// inside the toolbox calls that notice elapsed ticks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/Records.h"
#include "game/Standing.h"
#include "quickdraw/Geometry.h"
#include "toolbox/Toolbox.h"

class Game {
public:
    // Pool sizes: the launch rules keep the counts within these.
    static constexpr int64_t maxICBMs = 15;
    static constexpr int64_t maxABMs = 10;
    static constexpr int64_t maxBombs = 5;
    static constexpr int64_t maxBursts = 60;

    using ImageRef = std::shared_ptr<const Image>;

    // --- Construction and the game's fields (Game.cpp) ---
    // Sets every field to its initial value; draws nothing and calls no toolbox routine.
    explicit Game(Toolbox& toolbox);
    Game(const Game&) = delete; // the tasks hold `this`
    Game& operator=(const Game&) = delete;
    // Where the game stands now, for a watcher outside it.
    Standing standing() const;

    Toolbox& tb;
    uint16_t fastSeed = 20457; // the quick sequence: fastSeed * 997 + 2897
    int64_t gClock = 0;        // game clock in ticks
    int64_t gClockRunning = 1; // non-zero: the clock task advances gClock
    Cities gCities1 = newCities();
    Cities gCities2 = newCities();
    int64_t gHighScore = 0;
    int64_t gHaveName = 0;
    std::string gLastName;
    int64_t gScoresOK = 0;
    int64_t gFileErr = 0;
    std::string fileError;
    int64_t gPlaneTicks = 0; // ticks collected towards the plane's next step
    int64_t gBoom = 0;       // boom step to play next; 0 silent
    int64_t gBonk = 0;       // ticks of a bonk waiting to start
    int64_t gTunePlaying = 0;
    int64_t gSirenPeriod = 30;
    int64_t gSirenHigh = 0;
    int64_t gSirenOn = 0;
    int64_t gPlaneSeq = 0;
    int64_t gBombSeq = 0;
    VBLTask gClockVBL;
    int64_t gOldVolume = 0; // host volume at start-up, restored on quitting
    Toolbox::Control* gEndButton = nullptr;
    int64_t gScoresRead = 0;
    int64_t gBonusAt1 = 0; // next bonus city at gBonusAt1 + 10000
    int64_t gStartLevel2 = 0;
    int64_t gICBMsLeft = 0; // the wave's ICBMs not yet ended, launched or not
    std::array<Missile, maxABMs> gABM{};
    int64_t gBonusAt2 = 0;
    int64_t gWave2 = 0;
    int64_t gCitiesLeft2 = 0; // standing and in reserve; -1 once the game is over
    std::array<Missile, maxICBMs> gICBM{};
    BitMapShape bm32{4, 32, 32};
    BitMapShape bm16{2, 8, 8}; // 16 x 16 only while the instructions draw the cross
    int64_t bmBurstRowBytes = 4;
    int64_t gCenterBaseR = 0;
    int64_t gPlaneX = 0;
    int64_t gMultiplier = 0; // score multiplier of the wave, 1-6
    VBLTask gSirenVBL;
    Toolbox::Control* gSetupButton = nullptr;
    int64_t gEndGame = 0;
    int64_t gPlaneY = 0;
    Toolbox::Control* gResetButton = nullptr;
    std::string gScoresName;
    int64_t gBombsLeft = 0;
    int64_t gRightBaseR = 0;
    int64_t gPlaneV = 0; // 600 flying right, -600 flying left, 0 none
    std::vector<ImageRef> gImage;
    ImageRef gBombImage;
    Toolbox::Control* g2PlayerButton = nullptr;
    std::array<uint16_t, 16> gCrossCursor{}; // most significant bit leftmost
    int64_t gI = 0;
    int64_t gScore1 = 0;
    Toolbox::Control* g1PlayerButton = nullptr;
    int64_t gLeftAmmo = 0;
    int64_t gRightBaseL = 0;
    int64_t gAmmoChanged = 0; // an ammunition count may differ from its display
    int64_t gICBMs = 0;       // ICBMs in flight: the first gICBMs of gICBM
    int64_t pCitiesLeft = 0;
    int64_t gCenterShown = 0;
    int64_t gScoreChanged = 0;
    int64_t gABMs = 0; // interceptors in flight
    int64_t pWave = 0;
    int64_t gLeftShown = 0;
    VBLTask gBombVBL;
    int64_t gInGame = 0;
    VBLTask gPlaneVBL;
    VBLTask gBoomVBL;
    int64_t gStartLevel1 = 0;
    int64_t gRightShown = 0;
    int64_t gLeftBaseR = 0;
    ImageRef gPlaneImage;
    int64_t gCenterAmmo = 0;
    int64_t gPlayer = 0; // whose turn it is, 1 or 2
    std::array<Burst, maxBursts> gBurst{};
    ImageRef gMissileImage;
    int64_t gScore2 = 0;
    int64_t gCenterBaseL = 0;
    int64_t gWave1 = 0;
    int64_t pScore = 0;
    int64_t gTwoPlayers = 0;
    int64_t gRightAmmo = 0;
    std::string gTitle;
    int64_t gBursts = 0; // explosions in progress
    std::array<Missile, maxBombs> gBomb{};
    VBLTask gTuneVBL;
    int64_t gWaveOn = 0;
    int64_t gBombs = 0; // smart bombs in flight
    int64_t gPlaneWait = 0;
    int64_t gAbort = 0; // break off what is running and start a game
    int64_t gLeftBaseL = 0;
    int64_t pBonusAt = 0;
    Toolbox::Control* gQuitButton = nullptr;
    int64_t gCitiesLeft1 = 0;
    HighScoreTable gScores{};
    std::array<int64_t, 4> gSaveRate{}; // the tune chord sounding, one rate per voice
    Tune gTune;
    int64_t gTuneAt = 0;
    bool gTuneIsNone = true;
    std::function<void()> gSoundVBLProc; // the sound driver, while SoundVBLHook stands in
    std::array<int64_t, 140> gBoomRate{};
    int64_t gVolume = 0; // 0-7; 0 is sound off
    int64_t pCities = 0;

    // The current player's copies, chosen by the p selectors (0 player 1, else 2).
    int64_t& gCitiesLeft() { return pCitiesLeft == 0 ? gCitiesLeft1 : gCitiesLeft2; }
    int64_t& gWave() { return pWave == 0 ? gWave1 : gWave2; }
    int64_t& gScore() { return pScore == 0 ? gScore1 : gScore2; }
    int64_t& gBonusAt() { return pBonusAt == 0 ? gBonusAt1 : gBonusAt2; }
    Cities& gCities() { return pCities == 0 ? gCities1 : gCities2; }

    // A number in 0 ... n - 1 from the toolbox generator; every call draws once.
    int64_t Rand(int64_t n);
    // One step of the quick sequence.
    void StepFastSeed();
    void InitGlobals();

    // --- Program flow (ProgramFlow.cpp) ---
    [[noreturn]] void run();
    [[noreturn]] void KivTesmarok();
    void OpenGameWindow();
    void NewGame();
    void PlayGame();
    void NewWave();
    void PlayWave();
    void WavePass(int64_t elapsed);
    // Sets up gClockVBL and installs it.
    void InstallClock();
    void ClockTask();
    // Waits until gClock has advanced `ticks`, polling events; returns early on gAbort.
    void WaitClock(int64_t ticks);
    // The generator's seed for a host clock reading: its ticks, never a frozen seed.
    static int32_t ClockSeed(double seconds);
    // Sets the hilite of the six buttons, Setup to Quit.
    void HiliteButtons(int64_t value);
    void CountDownAmmo(int64_t ammo, int64_t& shown, int64_t cx);

    // --- Events, buttons, keys and firing (Input.cpp) ---
    void MakeButtons();
    void DoEvents();
    bool DoMouseDown(const Toolbox::EventRecord& event);
    bool DoKeyDown(const Toolbox::EventRecord& event);
    void PinCursor();
    void RefillCenter();
    [[noreturn]] void Quit();
    // The Quit button and the "q" key: the cursor free on the whole screen, then Quit().
    [[noreturn]] void QuitCommand();
    Toolbox::Control& ButtonFor(int64_t command);
    void FireAt(Point where);
    void Pause();
    void SetVolume(int64_t v);

    // --- Playfield drawing (Playfield.cpp) ---
    static Cities newCities();
    void InitImages();
    void DrawImage(const BitMapShape& shape, const Image& image, int64_t x, int64_t y);
    void EraseImage(const BitMapShape& shape, const Image& image, int64_t x, int64_t y);
    void XorImage(const BitMapShape& shape, const Image& image, int64_t x, int64_t y);
    void DrawScreen();
    void DrawGround();
    void DrawAllAmmo();
    void DrawAmmo(int64_t n, int64_t cx);
    void UseAmmo(int64_t i, int64_t cx);
    void DrawScores();
    // Draws text with its baseline at v, centred: h = (512 - width) / 2 rounded down.
    void DrawCentred(const std::string& text, int64_t v);

    // --- Missiles, interceptors and trails (Missiles.cpp) ---
    static int64_t MulDiv(int64_t a, int64_t b, int64_t c);
    static int64_t ldiv(int64_t a, int64_t b);
    static int64_t ISqrt(int64_t n);
    void LaunchICBM(int64_t x, int64_t y);
    int64_t FireMissile(int64_t x, int64_t tx, int64_t ty, int64_t v);
    void InitTrail(Missile& m, int64_t ydir);
    void MoveMissiles(int64_t elapsed);
    void AdvanceTrail(Missile& m);
    void EraseTrail(Missile& m);
    static void RemoveObject(std::span<Missile> list, int64_t i, int64_t count);
    static void RemoveObject(std::span<Burst> list, int64_t i, int64_t count);
    // What ICBMs and smart bombs aim at, on the ground line: the bases and cities
    // from left to right (entries 0, 4 and 8 are the bases).
    static constexpr std::array<int64_t, 9> gTargetX = {40, 97, 145, 188, 250, 302, 354, 407, 460};
    // Where a trail walk stopped: the point whose major coordinate reached the end.
    struct TrailEnd {
        int64_t x, y, err;
    };
    // Walks m's line from its tail until the major coordinate is endMajor, setting
    // the points (black) or clearing them; one change of the screen.
    TrailEnd WalkTrail(const Missile& m, int64_t endMajor, bool black);
    // The small X on an interceptor's target, drawn with the pen in pat.
    void DrawTargetMark(const Missile& m, Pat pat);
    // Ends ICBM i (landed, split or destroyed): its trail goes, the wave has one fewer.
    void EndICBM(int64_t i);

    // --- Explosions, smart bombs and the plane (Explosions.cpp, Bombs.cpp, Plane.cpp) ---
    void StartExplosion(int64_t x, int64_t y, int64_t lethal);
    void MoveExplosions(int64_t elapsed);
    void DrawBurst(int64_t k, int64_t x, int64_t y);
    void EraseBurst(int64_t k, int64_t x, int64_t y);
    void HitBases(int64_t x);
    // An ICBM or bomb lands at (x, y): a standing city under x falls, a base under x
    // loses its interceptors.
    void HitGround(int64_t x, int64_t y);
    // Adds points times the wave's multiplier to the current player's score.
    void AddScore(int64_t points);
    // Sets (black) or clears the pixels of frame k's square, centred at (x, y).
    void PaintBurst(int64_t k, int64_t x, int64_t y, bool black);
    // Ends smart bomb n (landed or destroyed): its picture goes, the wave has one fewer.
    void EndBomb(int64_t n);
    void LaunchBomb();
    Point SteerBomb(const Missile& b); // Point(h: x, v: y)
    void MoveBombs(int64_t elapsed);
    void MovePlane(int64_t elapsed);
    // The target of a new smart bomb, an entry of gTargetX; standing cities first.
    int64_t BombTarget();
    // A new plane or saucer at one side of the sky, not yet drawn.
    void StartPlane();
    // The flying plane after e more ticks: moved, drawn, dropping ICBMs or gone.
    void FlyPlane(int64_t e);

    // --- Game sound effects and music (GameSound.cpp) ---
    // Sound-driver runs a sound lasts unless renewed; the event poll renews it in a wave.
    static constexpr int64_t soundDuration = 240;
    void InitSound();
    void MakeNoise();
    void SoundOff();
    void SoundOn();
    void ToggleSound();
    // Takes the stored tunes of Music.h as well as the rows built while counting a bonus.
    void StartTune(std::span<const TuneRow> tune);
    void SirenTask();
    void PlaneSoundTask();
    void BombSoundTask();
    void BoomTask();
    void TuneTask();
    void SoundVBLHook();

    // --- End of wave and bonus counting (EndWave.cpp) ---
    void CountBonus();
    void EndWave();
    // Where interceptor m of the bonus count is tau ticks into the count: Point(h: x, v: y).
    static Point CountFlightPoint(int64_t m, int64_t tau);
    void XorCountInterceptor(int64_t m, int64_t tau);
    void TakeShownInterceptor();
    // Raises the beep's note p by one and plays it.
    void Beep(int64_t& p);
    bool CountInterceptors(int64_t n, int64_t& p);
    int64_t CountCities(int64_t& p);
    void AnnounceBonusCity();

    // --- Title, instructions, notice and high-score screens (Screens.cpp) ---
    void Shareware();
    void TitleScreen();
    void Instructions();
    void ShowHighScores();
    bool SpellTitle(int64_t x);
    void Fireworks();
    void DrawCrossCursor(int64_t x, int64_t y);
    void DrawStringAt(const std::string& text, int64_t h, int64_t v);
    // Waits, polling events, until the tune now playing has ended.
    void WaitTune();

    // --- High-score table and score file (HighScores.cpp; the file's layout: ScoreFile.h) ---
    bool ReadScores(const std::string& name);
    bool WriteScores(const std::string& name);
    std::vector<uint8_t> scoreBytes() const;
    void setScores(const std::vector<uint8_t>& bytes);
    void RecordScore(int64_t score, int64_t player);
    static void qs1(HighScoreTable& table, int64_t lo, int64_t hi);
    bool FileErrorAlert();
    // Paints black what a dialog and its frame covered.
    void CoverDialog();

    // --- Name entry and setup dialogs (NameEntry.cpp) ---
    std::string AskName(int64_t player);
    void SetupDialog();
    // Turns radio `chosen` on and the other `count` - 1 from `first` off.
    void SelectRadio(Dialog& dialog, int64_t first, int64_t count, int64_t chosen);
};
