/*
 * Defines the GL, GLU, GLUT and rand functions, and with ORVANDEL_X11 some of Xlib and GLX, so
 * that each call appends its name and arguments to one shared list. State set by a test steers the
 * answers: the source of rand, whether a display exists, the events waiting and the X errors to
 * deliver. Control passes from glutMainLoop to the callback kept by glutDisplayFunc, and
 * glutSwapBuffers ends the run with an exception at the swap limit. Call reset before each run,
 * since the recorded calls and counters otherwise carry over.
 */
#include "standin.h"

#include <gtest/gtest.h> // before Xlib.h, whose None and Bool are macros

#include <GL/glut.h>
#include <cstdlib>
#include <utility>

#ifdef ORVANDEL_X11
#include <GL/glx.h>
#include <X11/Xlib.h>
#endif

namespace standin {

#ifdef ORVANDEL_X11
// Declared ahead because reset calls it, while its body needs default_error_handler, defined
// further down.
static void reset_x_errors();
static void read_errors(const char *during);
#endif

std::vector<call> calls;
bool record_vertices;
long vertices;
long swaps;
long swap_limit;
std::function<int()> rand_source;
bool main_loop_displays;
bool have_display;
int events_per_swap;
int pending_events;
std::vector<x_errors> errors_to_read;
int init_argc;
char **init_argv;
std::function<void(int *, char **)> on_init;
std::string window_title;
void (*display_callback)();

void reset() {
    calls.clear();
    record_vertices = true;
    vertices = 0;
    swaps = 0;
    swap_limit = 1;
    int next = 0;
    // The counter lives inside the lambda, so each reset starts a new sequence at 0.
    rand_source = [next]() mutable { return next++; };
    main_loop_displays = true;
    have_display = true;
    events_per_swap = 0;
    pending_events = 0;
    errors_to_read.clear();
#ifdef ORVANDEL_X11
    reset_x_errors();
#endif
    // No real argc is -1, so this value shows that glutInit has not run since the reset.
    init_argc = -1;
    init_argv = nullptr;
    on_init = nullptr;
    window_title.clear();
    display_callback = nullptr;
}

void script_rand(std::vector<int> results) {
    size_t next = 0;
    // Both captures are copies, so the script outlives the caller's vector and the position is
    // kept between calls.
    rand_source = [results, next]() mutable {
        // With {5, 9} scripted, the third call fails the test and yields 0. The failure does not
        // stop the program, and later calls end here too because next stays at 2.
        if (next == results.size()) {
            ADD_FAILURE() << "rand called more than the " << results.size()
                          << " times scripted";
            return 0;
        }
        return results[next++];
    };
}

std::vector<std::string> names() {
    std::vector<std::string> result;
    for (const call &c : calls)
        result.push_back(c.name);
    return result;
}

static void record(const char *name, std::vector<double> args = {}) {
    calls.push_back({name, std::move(args)});
}

} // namespace standin

using standin::record;

int rand() noexcept {
    record("rand");
    return standin::rand_source();
}

void glEnable(GLenum cap) {
    record("glEnable", {double(cap)});
}
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glViewport", {double(x), double(y), double(width), double(height)});
}
void glMatrixMode(GLenum mode) {
    record("glMatrixMode", {double(mode)});
}
void glLoadIdentity() {
    record("glLoadIdentity");
}
void glClear(GLbitfield mask) {
    record("glClear", {double(mask)});
#ifdef ORVANDEL_X11
    standin::read_errors("glClear");
#endif
}
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    record("glTranslatef", {x, y, z});
}
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    record("glRotatef", {angle, x, y, z});
}
void glBegin(GLenum mode) {
    record("glBegin", {double(mode)});
}
void glEnd() {
    // The count runs on from the last reset, not from glBegin: batches of 3 and 2 vertices record
    // 3 and then 5.
    record("glEnd", {double(standin::vertices)});
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    standin::vertices++;
    if (standin::record_vertices)
        record("glVertex3f", {x, y, z});
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    record("gluPerspective", {fovy, aspect, zNear, zFar});
}

void glutInit(int *argcp, char **argv) {
    record("glutInit");
    // Read before on_init runs, as that may change *argcp.
    standin::init_argc = *argcp;
    standin::init_argv = argv;
    if (standin::on_init)
        standin::on_init(argcp, argv);
}
void glutInitDisplayMode(unsigned int mode) {
    record("glutInitDisplayMode", {double(mode)});
}
void glutInitWindowSize(int width, int height) {
    record("glutInitWindowSize", {double(width), double(height)});
}
int glutCreateWindow(const char *title) {
    record("glutCreateWindow");
    standin::window_title = title;
    return 1;
}
void glutDisplayFunc(void (*callback)()) {
    record("glutDisplayFunc");
    standin::display_callback = callback;
}
void glutMainLoop() {
    record("glutMainLoop");
    // The callback runs once, with no loop around it; a stop thrown by a swap inside it passes up
    // through here.
    if (standin::main_loop_displays && standin::display_callback)
        standin::display_callback();
}
void glutSwapBuffers() {
    record("glutSwapBuffers");
#ifdef ORVANDEL_X11
    // Runs before the swap is counted, so an entry with swaps 0 is delivered during the first
    // swap.
    standin::read_errors("glutSwapBuffers");
#endif
    standin::pending_events += standin::events_per_swap;
    // The count rises before the comparison, so a limit of 1 throws on the first swap.
    if (++standin::swaps == standin::swap_limit)
        throw standin::stop{};
}

#ifdef ORVANDEL_X11
// Any address will do: the stand-in never looks behind it.
static Display *const the_display = reinterpret_cast<Display *>(&standin::calls);

Display *glXGetCurrentDisplay() {
    record("glXGetCurrentDisplay");
    return standin::have_display ? the_display : nullptr;
}

// Xlib holds its display locked while it hands an error to the handler.
static bool display_locked;

// Xlib's default handler, which would print its report and exit: records
// the error handed to it.
static int default_error_handler(Display *display, XErrorEvent *error) {
    EXPECT_EQ(display, the_display);
    record("XDefaultError", {double(display_locked), double(error->resourceid),
                             double(error->serial), double(error->error_code),
                             double(error->request_code), double(error->minor_code)});
    return 0;
}

static XErrorHandler error_handler; // the one in place

void standin::reset_x_errors() {
    error_handler = default_error_handler;
    display_locked = false;
}

XErrorHandler XSetErrorHandler(XErrorHandler handler) {
    record("XSetErrorHandler");
    const XErrorHandler before = error_handler;
    // A null handler puts the default back, as in Xlib.
    error_handler = handler != nullptr ? handler : default_error_handler;
    return before;
}

void standin::read_errors(const char *during) {
    for (auto read = errors_to_read.begin(); read != errors_to_read.end(); ++read) {
        // The count must match exactly, so an entry whose moment passes without the named call
        // stays in the list undelivered.
        if (read->swaps != swaps || read->during != during)
            continue;
        display_locked = true;
        for (const x_error &e : read->errors) {
            XErrorEvent event{};
            event.type = 0; // X_Error
            event.display = the_display;
            event.resourceid = e.resourceid;
            event.serial = e.serial;
            event.error_code = e.error_code;
            event.request_code = e.request_code;
            event.minor_code = e.minor_code;
            // error_handler is looked up for each error, so a handler replaced while handling one
            // does not get the next.
            error_handler(the_display, &event);
        }
        display_locked = false;
        errors_to_read.erase(read);
        // The erase invalidates the iterator, so the loop must end here; a second entry for the
        // same moment waits for the next matching call.
        return;
    }
}

int XPending(Display *display) {
    EXPECT_EQ(display, the_display);
    record("XPending");
    standin::read_errors("XPending");
    return standin::pending_events;
}
int XNextEvent(Display *display, XEvent *event) {
    EXPECT_EQ(display, the_display);
    EXPECT_GT(standin::pending_events, 0) << "XNextEvent would block";
    record("XNextEvent");
    // The expectation above does not stop the program, so this check keeps the count from going
    // below zero.
    if (standin::pending_events > 0)
        standin::pending_events--;
    event->type = MotionNotify;
    return 0;
}
#endif
