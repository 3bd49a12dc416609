// Linked into every program of the sanitizer build only (LINEHOLD_SANITIZE).
//
// SDL loads the GL driver (and D-Bus, and the driver its own helpers) with
// dlopen and unloads it again when the video subsystem quits. LeakSanitizer
// looks for leaks at exit, after that: memory the driver still held through
// its globals then looks leaked, and the frames that allocated it belong to
// no module, so nothing can name or suppress them. Making dlclose keep every
// library mapped until exit lets the leak check see those globals (what they
// hold is not a leak) and name the library of every frame, so
// tests/sanitizer/lsan.supp can suppress the driver's and D-Bus's own leaks by
// library while a leak of ours is still reported.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept { return 0; }
