// A frame's fixed cost: clearing and swapping alone, in the same GLUT window.
#include "common.h"

static void scene() {
    for (;;) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
        discard_events();
    }
}

int main(int argc, char **argv) {
    return run_in_window(argc, argv, "clear", scene);
}
