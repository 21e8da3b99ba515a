/*
 * Defines the GL, GLU, GLUT, Xlib and rand functions under their real names, so a program linked
 * with them calls these instead of the libraries. Each appends its name, and in many cases its
 * arguments, to one shared list in call order, then acts on the shared settings. Tests call reset
 * first, adjust the settings, run the program and read the list. Without reset, rand_source is
 * empty and the first rand ends the process. Control normally returns to the test by an exception
 * thrown from a buffer swap.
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
    // The counter lives inside the closure, so each reset starts again at 0 whatever was drawn
    // before.
    rand_source = [next]() mutable { return next++; };
    main_loop_displays = true;
    have_display = true;
    events_per_swap = 0;
    pending_events = 0;
    // No real argument count is -1, so this value shows that glutInit has not run.
    init_argc = -1;
    init_argv = nullptr;
    on_init = nullptr;
    window_title.clear();
    display_callback = nullptr;
}

void script_rand(std::vector<int> results) {
    size_t next = 0;
    rand_source = [results, next]() mutable {
        // EXPECT-style failures do not stop the caller, so a value must still be returned; an
        // empty script fails on the first call.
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
    // The total runs on across batches: two triangles in separate glBegin/glEnd pairs record 3,
    // then 6.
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
    // Saved before the hook runs, because the hook may change *argcp. A nested glutInit made by
    // the hook overwrites both saved values.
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
    if (standin::main_loop_displays && standin::display_callback)
        standin::display_callback();
}
void glutSwapBuffers() {
    record("glutSwapBuffers");
    standin::pending_events += standin::events_per_swap;
    // Only equality throws: with a limit of 3, swaps 1 and 2 return and the third throws. A limit
    // of 0 or less never ends the run.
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
int XPending(Display *display) {
    EXPECT_EQ(display, the_display);
    record("XPending");
    return standin::pending_events;
}
int XNextEvent(Display *display, XEvent *event) {
    EXPECT_EQ(display, the_display);
    EXPECT_GT(standin::pending_events, 0) << "XNextEvent would block";
    record("XNextEvent");
    // The expectation above does not return on failure, so this check keeps the count from going
    // negative.
    if (standin::pending_events > 0)
        standin::pending_events--;
    event->type = MotionNotify;
    return 0;
}
#endif
