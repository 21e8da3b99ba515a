// Preloaded into a GLUT program, ends it after FRAMES buffer swaps (exit
// status 0), and under callgrind counts only the last MEASURED of them, so
// that start-up drops out of the figures.
#include <GL/glut.h>
#include <cstdlib>
#include <dlfcn.h>
#include <valgrind/callgrind.h>

extern "C" void glutSwapBuffers() {
    static const long frames =
        std::atol(std::getenv("FRAMES") ? std::getenv("FRAMES") : "100");
    static const long measured =
        std::atol(std::getenv("MEASURED") ? std::getenv("MEASURED") : "0");
    static long swaps = 0;
    static void (*swap)() =
        reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    swap();
    if (++swaps == frames - measured)
        CALLGRIND_ZERO_STATS;
    if (swaps == frames)
        std::exit(0);
}
