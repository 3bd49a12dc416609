#include <optional>

#include "app/Harness.h"
#include "app/Options.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

// The browser calls one frame per display refresh; main has returned by then,
// so the run lives on the heap until it ends.
app::Session* browserSession = nullptr;

void BrowserFrame() {
  if (browserSession->Frame()) return;
  emscripten_cancel_main_loop();
  const int status = browserSession->Finish();
  delete browserSession;
  browserSession = nullptr;
  EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, status);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  std::optional<int> status;
  const app::Options options = app::ParseOptions(argc, argv, status);
  if (status) return *status;
  const char* argv0 = argc > 0 ? argv[0] : "linehold";
#ifdef __EMSCRIPTEN__
  // A window in the browser: its frames come from the browser's main loop
  // (requestAnimationFrame), never from a loop here, which would hang the
  // page. A headless run (under node) has no display to wait for and runs
  // its frames straight through, as on the desktop.
  if (!options.headless) {
    browserSession = new app::Session(options, argv0);
    if (!browserSession->Start()) {
      const int failed = browserSession->Finish();
      delete browserSession;
      browserSession = nullptr;
      return failed;
    }
    emscripten_set_main_loop(BrowserFrame, 0, 1);  // does not return
    return 0;
  }
#endif
  return app::Run(options, argv0);
}
