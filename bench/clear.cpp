// A frame's fixed cost: clearing and swapping alone, in the same GLUT window.
#include "common.h"

#include <GL/glut.h>

static void scene() {
    for (;;) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glutSwapBuffers();
        discard_events();
    }
}

int main(int argc, char **argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGBA);
    glutInitWindowSize(640, 480);
    glutCreateWindow("clear");
    set_view();
    glutDisplayFunc(scene);
    glutMainLoop();
}
