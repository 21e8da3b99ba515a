// What the benchmark variants share with the demo: its cloud, its view and
// its frame, so that only the way of drawing differs. tests/unit/bench_test.cpp
// holds them to the demo's own.
#pragma once

#include <GL/glu.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

const int demo_points = 10000;
const float degrees_a_frame = 0.25f;

struct vertex {
    float x, y, z;
};

// The demo's placement, for any number of points.
inline std::vector<vertex> make_cloud(int points) {
    std::vector<vertex> cloud(points);
    for (vertex &v : cloud) {
        v.x = static_cast<float>((rand() % 200 - 100) * 0.01);
        v.y = static_cast<float>((rand() % 200 - 100) * 0.01);
        v.z = static_cast<float>((rand() % 200 - 100) * 0.01);
    }
    return cloud;
}

// A frame's calls before its points: the cloud placed at the given angle.
inline void place_cloud(float angle) {
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glTranslatef(0.0f, 0.0f, -5.0f);
    glRotatef(angle, 1.0f, 1.0f, 0.0f);
}

// The points in immediate mode, as the demo sends them.
inline void draw_points(const std::vector<vertex> &cloud) {
    glBegin(GL_POINTS);
    for (const vertex &v : cloud)
        glVertex3f(v.x, v.y, v.z);
    glEnd();
}

inline void set_view() {
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.33, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
}

// The demo's start-up: its window and view, then scene as the display
// callback, which never returns.
inline int run_in_window(int argc, char **argv, const char *title, void (*scene)()) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGBA);
    glutInitWindowSize(640, 480);
    glutCreateWindow(title);
    set_view();
    glutDisplayFunc(scene);
    glutMainLoop();
    return 0;
}

inline void discard_events() {
    Display *display = glXGetCurrentDisplay();
    XEvent event;
    while (display != nullptr && XPending(display) > 0)
        XNextEvent(display, &event);
}

// Prints, like freeglut does for GLUT_FPS=<milliseconds>, how many frames
// each such interval held.
class frame_counter {
public:
    explicit frame_counter(const char *name) : name(name) {
        const char *env = getenv("GLUT_FPS");
        interval = env ? atoi(env) : 0;
        start = now();
    }
    void frame() {
        if (interval <= 0)
            return;
        frames++;
        const double t = now();
        if ((t - start) * 1000 >= interval) {
            fprintf(stderr, "%s: %d frames in %.2f seconds = %.2f FPS\n", name, frames,
                    t - start, frames / (t - start));
            frames = 0;
            start = t;
        }
    }

private:
    static double now() {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return ts.tv_sec + ts.tv_nsec * 1e-9;
    }
    const char *name;
    int interval, frames = 0;
    double start;
};
