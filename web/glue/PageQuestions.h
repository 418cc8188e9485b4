// PageQuestions.h — what the page's scripts ask the game and its toolbox, answered by the
// game's own rules so that the page never keeps copies of them: whether a text entry is
// open (the typed text is the game's only then), whether a game is in play (leaving it
// is asked first), where a button of the window strip is (its finger-sized twin presses
// there), whether stored bytes are a score table the game reads, and why bytes are no
// recording. The answers are the exports kt_text_entry, kt_in_game, kt_button,
// kt_score_table_readable and kt_recording_problem.
//
//   PageQuestions::about(toolbox, game); // once both are made, before the game runs
#pragma once

class Game;
class Toolbox;

namespace PageQuestions {

void about(const Toolbox& toolbox, const Game& game);

} // namespace PageQuestions
