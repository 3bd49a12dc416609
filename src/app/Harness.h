#pragma once

#include <memory>

#include "app/Options.h"

namespace app {

// One run of the game cut into its steps, for a host that calls the frames
// itself (the browser, which runs one frame per display refresh):
//
//   Session session(options, argv0);
//   if (session.Start())
//     while (session.Frame()) {}
//   return session.Finish();
//
// Start checks the command line's files, opens the window and loads the
// first scene; false when the run is over before its first frame (a bad file,
// --check-assets, a window that cannot open). Frame runs one frame; false
// when the run should end (its frames are done, the game quit, the window
// closed, an error). Finish takes the screenshot, writes the dump, closes the
// trace and returns the exit status (Run's); it runs once, from the
// destructor if nobody called it.
class Session {
 public:
  Session(const Options& options, const char* argv0);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Start();
  bool Frame();
  int Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One run of the game from a parsed command line; returns the exit status:
// 0 done (frames run, or the game quit), 1 broken assets, an error while
// running, or a trace or dump write that failed; 2 a bad command line or a
// file that cannot be read or opened for writing.
int Run(const Options& options, const char* argv0);

}  // namespace app
