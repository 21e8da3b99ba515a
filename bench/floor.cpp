// The demo's call stream and nothing else: the same window, view and
// per-frame calls (with the glFlush that GLUT's swap adds), made straight
// through GLX without GLUT. The floor for the demo's frame rate.
//
//   floor [POINTS]   (10,000 by default; prints the renderer with --info)
#include "common.h"

#include <cstring>

int main(int argc, char **argv) {
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "floor: cannot open display\n");
        return 1;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 1, None};
    XVisualInfo *visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) {
        fprintf(stderr, "floor: no double-buffered RGBA visual with depth\n");
        return 1;
    }
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes window_attributes = {};
    window_attributes.colormap =
        XCreateColormap(display, root, visual->visual, AllocNone);
    window_attributes.event_mask = StructureNotifyMask;
    Window window =
        XCreateWindow(display, root, 0, 0, 640, 480, 0, visual->depth, InputOutput,
                      visual->visual, CWColormap | CWEventMask, &window_attributes);
    XStoreName(display, window, "floor");
    XMapWindow(display, window);
    for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {
    }
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    glXMakeCurrent(display, window, context);

    if (argc > 1 && strcmp(argv[1], "--info") == 0) {
        printf("%s, OpenGL %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));
        return 0;
    }
    const int points = argc > 1 ? atoi(argv[1]) : demo_points;
    const std::vector<vertex> cloud = make_cloud(points);
    set_view();

    frame_counter counter("floor");
    for (float angle = 0.0f;; angle += degrees_a_frame) {
        place_cloud(angle);
        draw_points(cloud);
        glFlush();
        glXSwapBuffers(display, window);
        discard_events();
        counter.frame();
    }
}
