// ScoresWorld.h — a headless game set up as the main program leaves it before reading
// the score file, on a scripted host whose writes can be refused.
//
//   ScoresWorld w;
//   w.host->refuseWrites(true);
//   w.after(0.5, ScriptHost::dialogItem(1));   // half a second from now
//   EXPECT_FALSE(w.game.FileErrorAlert());
#pragma once

#include <string>
#include <vector>

#include "game/Game.h"
#include "headless/ScriptHost.h"
#include "headless/ScriptedGame.h"
#include "support/Hosts.h"
#include "toolbox/Dialog.h"

struct ScoresWorld : ScriptedGame<RefusingHost<>> {
    ScoresWorld() {
        game.gScoresName = "KTscores";
        setUpPlayfield();
    }

    // Schedules the actions `seconds` after the host's present time.
    template <typename... Actions> void after(double seconds, Actions&&... actions) {
        host->at(host->time() + seconds, std::forward<Actions>(actions)...);
    }

    // Types the name and Return into the name dialog once it is open.
    void answerName(const std::string& name) {
        after(0.2, ScriptHost::typeText(name));
        after(0.3, ScriptHost::key("\r"));
    }

    std::vector<uint8_t>& file() { return host->files["KTscores"]; }

    // True when every pixel of the rectangle (screen coordinates) is black.
    bool allBlack(const Rect& r) const {
        for (int64_t v = r.top; v < r.bottom; ++v)
            for (int64_t h = r.left; h < r.right; ++h)
                if (!screen.pixel(h, v)) return false;
        return true;
    }
};
