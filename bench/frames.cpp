// Preloaded into the demo or a variant, ends it after FRAMES buffer swaps
// (exit status 0), and under callgrind counts only the last MEASURED of
// them, so that start-up drops out of the figures.
#include <GL/glx.h>
#include <cstdlib>
#include <dlfcn.h>
#include <valgrind/callgrind.h>

static long setting(const char *name, long fallback) {
    const char *value = std::getenv(name);
    return value ? std::atol(value) : fallback;
}

extern "C" void glXSwapBuffers(Display *display, GLXDrawable drawable) {
    static const long frames = setting("FRAMES", 100), measured = setting("MEASURED", 0);
    static long swaps = 0;
    static auto swap = reinterpret_cast<void (*)(Display *, GLXDrawable)>(
        dlsym(RTLD_NEXT, "glXSwapBuffers"));
    swap(display, drawable);
    if (++swaps == frames - measured)
        CALLGRIND_ZERO_STATS;
    if (swaps == frames)
        std::exit(0);
}
