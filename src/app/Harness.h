#pragma once

#include "app/Options.h"

namespace app {

// One run of the game from a parsed command line; returns the exit status:
// 0 done (frames run, or the game quit), 1 broken assets, an error while
// running, or a trace or dump write that failed; 2 a bad command line or a
// file that cannot be read or opened for writing.
int Run(const Options& options, const char* argv0);

}  // namespace app
