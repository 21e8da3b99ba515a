// The program's part on X11: the display name checked, the window's events
// drained after each swap, and the X errors of a frame's end held back until
// the drain is over.
#include "display_name.h"
#include "frame.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

// An X error that arrives while a frame ends (from frame_drawn through the
// drain) is kept, and handed after the drain, with no Xlib lock held, to the
// handler that was in place, Xlib's default one; one during the drawing goes
// there at once (docs/testing.md, "A window's end on zink and virgl", says
// why: zink and virgl hang otherwise). The mark comes before the swap: the
// drawing and the swap lie between the same two drains, and an error of
// either names the last request sent, so nothing after the swap tells them
// apart. Xlib calls the handler on the thread whose call read the error,
// hence the atomic flags.
static XErrorHandler xlib_error_handler;
static std::atomic<bool> frame_ending{false};
static XErrorEvent first_error;
static std::atomic<bool> error_kept{false};

// Keeps the first error of a frame's end; those after it would not have
// been reported, the default handler ending the program at the first.
static int keep_error(Display *display, XErrorEvent *error) {
    if (!frame_ending)
        return xlib_error_handler(display, error);
    if (!error_kept) {
        first_error = *error;
        error_kept = true;
    }
    return 0;
}

// A negative screen number, such as that of ":0.-100000", passes Xlib's
// check of the screen against the server's count and reaches freeglut as
// the default screen, which freeglut reads before the first of the server's
// screens: a crash, or X errors for -1 and the like. No display has one, so
// it gets freeglut's own message for a display that cannot be opened. The
// screen is read by xcb's own parser, the one XOpenDisplay uses.
static void refuse_negative_screen(int argc, char **argv, const char *name) {
    char *host = nullptr;
    int display = 0, screen = 0;
    if (name == nullptr || !xcb_parse_display(name, &host, &display, &screen))
        return; // freeglut's own error, or XOpenDisplay's failure
    free(host);
    if (screen >= 0)
        return;
    glut_error_prefix(argc, argv);
    fprintf(stderr, "failed to open display '%s'\n", name);
    exit(1);
}

// The handler goes in before glutInit, in front of Xlib's default one: it
// hands every error outside a frame's end straight on.
void start_window_system(int argc, char **argv) {
    const char *name = glut_display_name(argc, argv);
    if (name != nullptr && *name == '\0') // XOpenDisplay reads DISPLAY then
        name = getenv("DISPLAY");
    refuse_negative_screen(argc, argv, name);
    xlib_error_handler = XSetErrorHandler(keep_error);
}

void frame_drawn() {
    frame_ending = true;
}

void end_frame() {
    Display *display = glXGetCurrentDisplay();
    if (display != nullptr) {
        XEvent event;
        while (XPending(display) > 0)
            XNextEvent(display, &event);
    }
    frame_ending = false;
    if (!error_kept)
        return;
    XErrorEvent error = first_error;
    error_kept = false; // should the handler return, the next error is kept
    xlib_error_handler(error.display, &error);
}
