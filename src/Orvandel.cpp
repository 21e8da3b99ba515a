// Orvandel: 10,000 pseudo-random points on a 0.01 grid in the cube
// -1.00 .. 0.99, drawn white on black in perspective as a cloud that turns
// in place about (1, 1, 0) by 0.25 degrees a frame, for as long as the
// process runs.

#include <GL/glut.h>
#include <cstdlib>

#ifdef ORVANDEL_X11
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <atomic>
#elif defined(_WIN32)
#include <windows.h>
#endif

#ifdef __EMSCRIPTEN__
#include "frame.h"
#endif

class particle {
public:
    float x, y, z;

    // Each coordinate is one of the 200 floats nearest to -1.00, -0.99, ...,
    // 0.99; the product is formed in double so that it rounds to the float
    // nearest k/100 (0.01f * k would miss it for 60 of the 200 values).
    particle() {
        x = static_cast<float>((rand() % 200 - 100) * 0.01);
        y = static_cast<float>((rand() % 200 - 100) * 0.01);
        z = static_cast<float>((rand() % 200 - 100) * 0.01);
    }

    void draw() { glVertex3f(x, y, z); }
};

// The angle after one more frame, in degrees. Every step is exact in single
// precision; from 2^22 on, adding 0.25 would no longer change the angle, so
// 11,650 whole turns are taken off first and the cloud keeps turning.
float advance(float angle) {
    if (angle >= 4194304.0f)
        angle -= 4194000.0f;
    return angle + 0.25f;
}

#ifdef ORVANDEL_X11
// An X error that arrives while a frame ends (in the swap or the drain
// after it: the window destroyed by another client, say) is kept while
// Xlib reports it, then handed after the drain to the handler that was in
// place, Xlib's default one (neither freeglut nor Mesa leaves one of its
// own there): the same "X Error of failed request" report, the same exit
// status 1, every exit handler running as usual. Xlib calls a handler with
// the display locked, and its default handler calls exit: freeglut's exit
// handler then closes the display, which on zink waits for zink's
// presenting thread, itself waiting for that lock, for good; zink's
// glXSwapBuffers reports the destroyed window so. After the drain no Xlib
// lock is held, and nothing between the swap and there acts on what failed.
// An error during the frame's drawing goes to Xlib's default handler at
// once: kept, it would let the driver go on with what the failed request
// did not give it (Mesa's software path with the size of a destroyed
// window, after which virgl waits for good). docs/testing.md, "A window's
// end on zink and virgl", says what each way did.
// Xlib calls the handler on the thread whose call read the error, hence
// the atomic flags.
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

// After the drain: the frame has ended, and its error, if any, goes on.
static void hand_on_error() {
    frame_ending = false;
    if (!error_kept)
        return;
    XErrorEvent error = first_error;
    error_kept = false; // should the handler return, the next error is kept
    xlib_error_handler(error.display, &error);
}
#endif

// The program never returns to GLUT's main loop, so nothing reads the
// window's events: left alone, Xlib would queue them without bound and
// Windows would mark the window as not responding. After each swap they are
// taken and dropped, and a web page gives the browser its turn.
void discard_events() {
#ifdef ORVANDEL_X11
    Display *display = glXGetCurrentDisplay();
    if (display != nullptr) {
        XEvent event;
        while (XPending(display) > 0)
            XNextEvent(display, &event);
    }
    hand_on_error();
#elif defined(_WIN32)
    // A window whose thread takes no message for 5 s is "not responding".
    // Taken, not dispatched: freeglut's window procedure would draw (call
    // scene) on WM_PAINT. WM_PAINT stays out of the ranges, since taking it
    // does not validate the window and it would come back at once.
    MSG message;
    while (PeekMessage(&message, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
           PeekMessage(&message, nullptr, WM_PAINT + 1, ~0u, PM_REMOVE)) {
    }
#endif
#ifdef __EMSCRIPTEN__
    end_frame();
#endif
}

void scene() {
    particle system[10000];
    float angle = 0.0f;
#ifdef ORVANDEL_X11
    // Only the frame loop, whose drain hands errors on, keeps them; before
    // it, Xlib's default handler takes each at once.
    xlib_error_handler = XSetErrorHandler(keep_error);
#endif

    for (;;) {
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glTranslatef(0.0f, 0.0f, -5.0f);
        glRotatef(angle, 1.0f, 1.0f, 0.0f);
        glBegin(GL_POINTS);
        for (int i = 0; i < 10000; i++)
            system[i].draw();
        glEnd();
        angle = advance(angle);
#ifdef ORVANDEL_X11
        frame_ending = true;
#endif
        glutSwapBuffers();
        discard_events();
    }
}

int main(int argc, char **argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGBA);
    glutInitWindowSize(640, 480);
    glutCreateWindow("C++ & OpenGL Demo");

    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.33, 0.1, 100.0); // aspect 1.33, not 640/480
    glMatrixMode(GL_MODELVIEW);

    glutDisplayFunc(scene);
    glutMainLoop();
    return 0;
}
