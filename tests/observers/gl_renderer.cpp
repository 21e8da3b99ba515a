// Prints the renderer string of a GL context made as the demo makes its own:
// a GLUT window, double-buffered RGBA with a depth buffer, on the same
// display and with the same environment. The display tests read it to know
// which driver draws.
#include <GL/freeglut.h>

#include <cstdio>

int main(int argc, char **argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGBA);
    glutInitWindowSize(64, 64);
    glutCreateWindow("gl_renderer");
    const GLubyte *renderer = glGetString(GL_RENDERER);
    if (!renderer) {
        std::fprintf(stderr, "glGetString(GL_RENDERER) gave nothing\n");
        return 1;
    }
    std::printf("%s\n", reinterpret_cast<const char *>(renderer));
    return 0;
}
