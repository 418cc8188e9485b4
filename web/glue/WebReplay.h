// WebReplay.h — a recording watched in the page: when the page (web/page/replay.js) hands
// one over before the game starts, the game runs on a replay host at the recording's own
// pace (the part before `from` at full speed), with the recorded cursor and sound; the
// player's input reaches nobody, and Esc ends it. The closing line goes to the page.
//
//   std::shared_ptr<MacHost> game = WebReplay::start(host, screen); // none: no recording
#pragma once

#include <memory>

#include "quickdraw/Screen.h"
#include "web/WebHost.h"

class Game;

namespace WebReplay {

// The replay host, if the page holds a recording to watch.
std::shared_ptr<MacHost> start(std::shared_ptr<WebHost> web, const Screen& screen);
bool watching();
// The game whose scores the closing line gives, as the headless replay's does.
void closingFiguresOf(const Game& game);
// Esc: the replay ends at the game's next look at the clock, "status=stopped".
void stop();

} // namespace WebReplay
