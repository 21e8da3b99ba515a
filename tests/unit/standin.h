// A recording stand-in for the GL, GLU, GLUT, X11 and rand calls the program
// makes, so that its source can be run and observed without a display.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace standin {

// One call as the program made it. Arguments are widened to double, which is
// exact, so a float argument keeps its bits.
struct call {
    std::string name;
    std::vector<double> args;
};

// Thrown by glutSwapBuffers on the swap that ends a run.
struct stop {};

extern std::vector<call> calls;
extern bool record_vertices; // false: glVertex3f calls are only counted
extern long vertices;        // glVertex3f calls, recorded or not; glEnd records it
extern long swaps;
extern long swap_limit; // glutSwapBuffers throws stop on this swap
extern std::function<int()> rand_source;
extern bool main_loop_displays; // false: glutMainLoop returns at once
extern bool have_display;       // whether glXGetCurrentDisplay finds one
extern int events_per_swap;     // events the display receives at each swap
extern int pending_events;

// An X error as Xlib hands it to an error handler.
struct x_error {
    unsigned long resourceid, serial;
    unsigned char error_code, request_code, minor_code;
};
// Errors that Xlib reads during a call: at the first call named `during`
// (glClear, glutSwapBuffers or XPending) made once `swaps` swaps are done,
// it hands each in turn to the error handler in place (at first its default
// one, which records "XDefaultError" with 1 or 0 for the display locked,
// then the error's fields), with the display locked.
struct x_errors {
    long swaps;
    std::string during;
    std::vector<x_error> errors;
};
extern std::vector<x_errors> errors_to_read;

// glutInit's and glutCreateWindow's arguments, glutDisplayFunc's callback.
extern int init_argc;
extern char **init_argv;
extern std::function<void(int *argcp, char **argv)> on_init; // run by glutInit
extern std::string window_title;
extern void (*display_callback)();

// Back to a fresh state: nothing recorded, rand yields 0, 1, 2, ...
void reset();

// rand yields these results in turn; running out fails the test.
void script_rand(std::vector<int> results);

std::vector<std::string> names();

} // namespace standin
