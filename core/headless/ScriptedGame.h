// ScriptedGame.h — a headless machine on a scripted host, for the snapshot runner, the
// tests and the benchmarks: the host, the screen and the toolbox on them, and in
// ScriptedGame the game too, built in that order and wired together. The host's pointer
// back to the toolbox (which its dialog actions need) is set here, once for all, and the
// toolbox has the game's dialogs even before a game is made.
//
//   ScriptedGame<> w;                 // host clock at 0 when the toolbox is built
//   w.setUpPlayfield();               // the main program's start-up to its notice
//   w.host->at(2.0, ScriptHost::key("r"));
//
// Host is ScriptHost or a class derived from it that a test needs. The toolbox may talk
// to a host in front of the scripted one instead, made from it and the screen:
//
//   ScriptedGame<> w([](std::shared_ptr<ScriptHost> script, const Screen& screen) {
//       ScriptHost* s = script.get();
//       return std::make_shared<RecordingHost>(std::move(script), screen, handOff,
//                                              [s] { return s->mouse().where; });
//   });
#pragma once

#include <functional>
#include <memory>

#include "game/Game.h"
#include "game/GameDialogs.h"
#include "headless/ScriptHost.h"
#include "quickdraw/Screen.h"
#include "toolbox/Toolbox.h"

template <typename Host = ScriptHost> struct ScriptedToolbox {
    std::shared_ptr<Host> host;
    Screen screen;
    Toolbox tb;

    // Makes the host the toolbox talks to: one that passes its calls on to the scripted
    // host it is given.
    using Front = std::function<std::shared_ptr<MacHost>(std::shared_ptr<Host>, const Screen&)>;

    // The host's clock reads `startTime` when the toolbox is built; the game seeds its
    // random numbers from it.
    explicit ScriptedToolbox(double startTime = 0.0)
        : ScriptedToolbox([](std::shared_ptr<Host> h, const Screen&) { return h; }, startTime) {}
    explicit ScriptedToolbox(const Front& front, double startTime = 0.0)
        : host(hostAt(startTime)), tb(front(host, screen), screen) {
        host->toolbox = &tb;
        tb.setDialogTemplates(GameDialogs::templates());
    }
    // The host points at this toolbox, so the machine stays where it was built.
    ScriptedToolbox(const ScriptedToolbox&) = delete;
    ScriptedToolbox& operator=(const ScriptedToolbox&) = delete;

    // The screen point at the centre of a button (its rect is window-strip local).
    Point centreOf(const Toolbox::Control& button) const {
        const Rect r = button.rect.offsetBy(tb.windowPort.origin);
        return Point((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

private:
    static std::shared_ptr<Host> hostAt(double startTime) {
        auto made = std::make_shared<Host>();
        while (made->time() < startTime) made->idle();
        return made;
    }
};

template <typename Host = ScriptHost> struct ScriptedGame : ScriptedToolbox<Host> {
    Game game{this->tb};

    using ScriptedToolbox<Host>::ScriptedToolbox;

    // The main program's start-up up to its notice screen, without the sound.
    void setUpPlayfield() { startUp(false); }
    // The same with the game's sound tasks installed where the main program does.
    void setUpPlayfieldWithSound() { startUp(true); }

private:
    void startUp(bool withSound) {
        game.OpenGameWindow();
        game.InitImages();
        game.InitGlobals();
        if (withSound) game.InitSound();
        game.MakeButtons();
        game.InstallClock();
        game.DrawScreen();
    }
};
