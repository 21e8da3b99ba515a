// Orvandel: 10,000 pseudo-random points on a 0.01 grid in the cube
// -1.00 .. 0.99, drawn white on black in perspective as a cloud that turns
// in place about (1, 1, 0) by 0.25 degrees a frame, for as long as the
// process runs.

#include "frame.h"

#include <GL/glut.h>
#include <cstdlib>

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

// The frame loop never returns to GLUT's main loop: what GLUT would do for
// the window between frames is the window system's part (frame.h).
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
        frame_drawn();
        glutSwapBuffers();
        end_frame();
    }
}

int main(int argc, char **argv) {
    start_window_system(argc, argv);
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
