// Orvandel: 10,000 pseudo-random points on a 0.01 grid in the cube
// -1.00 .. 0.99, drawn white on black in perspective as a cloud that turns
// in place about (1, 1, 0) by 0.25 degrees a frame, for as long as the
// process runs.

#include <GL/glut.h>
#include <cstdlib>

#ifdef ORVANDEL_X11
#include <GL/glx.h>
#include <X11/Xlib.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

// A page's script must give the browser its turn: the loop waits here, its
// stack kept by Asyncify, for the browser's next animation frame, and while
// the browser has taken the WebGL context away, until it gives it back.
EM_ASYNC_JS(void, next_animation_frame, (),
            { await new Promise(function(resume) { requestAnimationFrame(resume); }); });

static void wait_for_frame() {
    do
        next_animation_frame();
    while (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()));
}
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

// The program never returns to GLUT's main loop, so nothing reads the
// window's events: left alone, Xlib would queue them without bound and
// Windows would mark the window as not responding. After each swap they are
// taken and dropped, and a web page gives the browser its turn.
void discard_events() {
#ifdef ORVANDEL_X11
    Display *display = glXGetCurrentDisplay();
    if (display == nullptr)
        return;
    XEvent event;
    while (XPending(display) > 0)
        XNextEvent(display, &event);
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
    wait_for_frame();
#endif
}

void scene() {
    particle system[10000];
    float angle = 0.0f;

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
