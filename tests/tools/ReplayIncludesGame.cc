// ReplayIncludesGame.cc — a file of the replay layer that reaches for the game: it must
// not compile, since kt_replay uses the toolbox only (the test layers_hold builds it and
// expects the build to fail). Named .cc so that no test program globs it in.
#include "game/Game.h"
