// Orvandel: 10,000 pseudo-random points on a 0.01 grid in the cube
// -1.00 .. 0.99, drawn white on black in perspective as a cloud that turns
// in place about (1, 1, 0) by 0.25 degrees a frame, for as long as the
// process runs.

#include <GL/glut.h>
#include <cstdlib>
#include <cstring>

#ifdef ORVANDEL_X11
#include <GL/glx.h>
#include <X11/Xlib.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A page's script must give the browser its turn: the loop waits here, its
// stack kept by Asyncify, until the browser's next animation frame. While the
// browser has taken the WebGL context away it waits for good: the page starts
// anew when the context comes back.
EM_ASYNC_JS(void, wait_for_frame, (), {
    await new Promise(function(resume) { requestAnimationFrame(resume); });
    if (Module.ctx.isContextLost())
        await new Promise(function(){});
});

// Immediate mode, kept in the program's own memory: through the GL
// emulation each glVertex3f is a call out of WebAssembly into JavaScript,
// and those calls were half of a frame's work. The vertices go to the
// emulation as a client-side vertex array, which it draws with the same
// shader and matrices as its own glBegin and glEnd, at glEnd or when the
// batch is full; split so, points are drawn as they were (the program
// draws nothing else). In the loop of points nothing else is called, so
// Asyncify leaves the loop as it is. The array is set once and stays: each
// glEnableClientState or glVertexPointer has the emulation look its shader
// up again and examine the arrays anew at the next draw.
static const int batch_vertices = 16384;
static GLfloat batch[3 * batch_vertices];
static int batched;
static GLenum batch_mode;

// Once the emulation has drawn a batch, it would draw the next one of as
// many vertices in the same mode, with its state unchanged but for the
// modelview matrix, by these same WebGL calls: the vertices into the vertex
// buffer its shader reads, the modelview matrix if it changed, one
// drawArrays. Its checks of its whole state around them took 0.06 ms a
// frame in Chromium, a sixth of the page's work. Anything else changed, or
// an Emscripten without this emulation, and the batch goes through the
// emulation again.
EM_JS(int, draw_again, (const GLfloat *vertices, int count, GLenum mode), {
    var last = Module.lastBatch;
    if (!last || typeof GLImmediate != "object")
        return 0;
    var renderer = GLImmediate.currentRenderer;
    if (!renderer || renderer != last.renderer || count != last.count ||
        mode != last.mode || renderer.normalMatrixLocation ||
        renderer.projectionMatrixVersion != GLImmediate.matrixVersion[1] ||
        GLEmulation.pointSize != last.pointSize || GLctx.currentArrayBufferBinding ||
        GLImmediate.modifiedClientAttributes)
        return 0;
    GLctx.bufferSubData(GLctx.ARRAY_BUFFER, 0,
                        HEAPF32.subarray(vertices >> 2, (vertices >> 2) + 3 * count));
    if (renderer.modelViewMatrixVersion != GLImmediate.matrixVersion[0]) {
        renderer.modelViewMatrixVersion = GLImmediate.matrixVersion[0];
        GLctx.uniformMatrix4fv(renderer.modelViewLocation, false, GLImmediate.matrix[0]);
    }
    GLctx.drawArrays(mode, 0, count);
    return 1;
});

// What the emulation drew last, for draw_again.
EM_JS(void, drawn, (int count, GLenum mode), {
    Module.lastBatch = typeof GLImmediate != "object" ? null : {
        renderer : GLImmediate.currentRenderer,
        count : count,
        mode : mode,
        pointSize : GLEmulation.pointSize
    };
});

static void draw_batch() {
    static bool array_set = false;
    if (!array_set) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 3 * sizeof(GLfloat), batch);
        array_set = true;
    }
    if (!draw_again(batch, batched, batch_mode)) {
        glDrawArrays(batch_mode, 0, batched);
        drawn(batched, batch_mode);
    }
    batched = 0;
}

void glBegin(GLenum mode) {
    batch_mode = mode;
    batched = 0;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (batched == batch_vertices)
        draw_batch();
    GLfloat *vertex = batch + 3 * batched++;
    vertex[0] = x;
    vertex[1] = y;
    vertex[2] = z;
}

void glEnd() {
    draw_batch();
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

#ifdef _WIN32
// freeglut's Windows code takes DISPLAY for the name of a Windows display
// device ("\\.\DISPLAY1"), to read the screen's size there, and where it
// names none prints "CreateDC failed ... This is quite likely caused by a bad
// '-display' parameter". Where DISPLAY is set on Windows it names an X
// display: Linux's, which Wine hands through (":0"), or an X server's for
// Windows. The program reads no screen size, so an X display's name is
// dropped before freeglut reads it; a device's name and -display still reach
// freeglut (docs/windows.md).
static void drop_x_display() {
    const char *display = std::getenv("DISPLAY");
    if (display != nullptr && std::strncmp(display, "\\\\.\\", 4) != 0)
        _putenv("DISPLAY=");
}
#endif

int main(int argc, char **argv) {
#ifdef _WIN32
    drop_x_display();
#endif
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
