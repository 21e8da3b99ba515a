// The demo's cloud drawn as a modern GL program would: from a vertex buffer
// object, one glDrawArrays a frame, in the same GLUT window and view.
#define GL_GLEXT_PROTOTYPES
#include "common.h"

static void scene() {
    const std::vector<vertex> cloud = make_cloud(demo_points);
    GLuint buffer;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, cloud.size() * sizeof(vertex), cloud.data(),
                 GL_STATIC_DRAW);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (float angle = 0.0f;; angle += degrees_a_frame) {
        place_cloud(angle);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(cloud.size()));
        glutSwapBuffers();
        discard_events();
    }
}

int main(int argc, char **argv) {
    return run_in_window(argc, argv, "vbo", scene);
}
