// The program's part on Windows: the display name checked, and the thread's
// messages taken after each swap.
#include "display_name.h"
#include "frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <windows.h>

// freeglut hands the display name to CreateDC as a driver's name, and Wine's
// CreateDC copies that into a buffer of 300 wide characters on its stack: a
// longer name overwrites the stack. No display device's name is that long
// (at most CCHDEVICENAME - 1, 31 characters), so a name that could never
// name one ends the program as freeglut ends it on an error, before
// glutInit.
void start_window_system(int argc, char **argv) {
    const char *name = glut_display_name(argc, argv);
    if (name == nullptr || strlen(name) < CCHDEVICENAME)
        return;
    glut_error_prefix(argc, argv);
    fprintf(stderr, "display name too long: %lu characters, at most %d\n",
            static_cast<unsigned long>(strlen(name)), CCHDEVICENAME - 1);
    exit(1);
}

void frame_drawn() {
}

// A window whose thread takes no message for 5 s is "not responding".
// Taken, not dispatched: freeglut's window procedure would draw (call scene)
// on WM_PAINT. WM_PAINT stays out of the ranges, since taking it does not
// validate the window and it would come back at once.
void end_frame() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
           PeekMessage(&message, nullptr, WM_PAINT + 1, ~0u, PM_REMOVE)) {
    }
}
