// The web page's own GL: exactly the GL and GLU calls the program makes,
// on WebGL through Emscripten's public bindings (<webgl/webgl1.h>, the
// emscripten_gl names, which are WebGL's calls and let this file define the
// program's glEnable and glViewport itself, to set them again after a lost
// context). glClear, which WebGL has as it is, and GLUT are Emscripten's own.
// docs/web.md says what it does and does not do, and why the project has it.
//
// The matrices are Mesa's (matrix.h); a draw hands WebGL their product, as
// Mesa's fixed-function vertex shader takes it. The points of a glBegin and
// glEnd are compared, as each is given, with what WebGL's buffer holds there,
// in this file's copy of it, and go to the buffer only where they differ: no
// second pass over them. Nothing the loop of points calls may call
// through a pointer (std::vector's growth, printf): Asyncify would then
// instrument the loop (tests/web/asyncify.py checks it).

#include "matrix.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <emscripten/console.h>
#include <emscripten/html5.h>
#include <webgl/webgl1.h>

namespace {

using page_gl::matrix;

// Says which call the program made that this GL has not, and stops it
// rather than draw something else.
[[noreturn]] void missing(const char *what) {
    emscripten_console_error(what);
    abort();
}

matrix modelview = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true};
matrix projection = modelview;
matrix *current = &modelview;

// The state the program set, which a lost context takes with it.
bool depth_test = false;
bool viewport_set = false;
GLint viewport[4];

// The WebGL objects, made again after the context was lost.
bool built = false;
GLuint program, buffer;
GLint mvp_place;
float mvp_given[16]; // the product as WebGL last took it
bool mvp_known = false;

// What WebGL's buffer holds, its first buffer_vertices points, with the
// points of the glBegin under way written over it; those from changed_first
// to changed_end differ from the buffer's.
const int batch_vertices = 16384;
GLfloat points[3 * batch_vertices];
int batched = 0;
bool drawing = false;
int buffer_vertices = 0;
int changed_first = batch_vertices, changed_end = 0;

std::uint32_t bits(GLfloat f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

EM_BOOL lost(int, const void *, void *) {
    built = false;
    return EM_TRUE; // asks the browser to give it back
}

GLuint shader(GLenum type, const char *source) {
    const GLuint made = emscripten_glCreateShader(type);
    emscripten_glShaderSource(made, 1, &source, nullptr);
    emscripten_glCompileShader(made);
    emscripten_glAttachShader(program, made);
    return made;
}

// The program, its buffer and the state the program set, anew: at the
// first draw and the first after a lost context came back.
void build() {
    static bool watching = false;
    if (!watching) {
        emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, lost);
        watching = true;
    }
    program = emscripten_glCreateProgram();
    shader(GL_VERTEX_SHADER, "attribute vec3 position;\n"
                             "uniform mat4 mvp;\n"
                             "void main() {\n"
                             "    gl_Position = mvp * vec4(position, 1.0);\n"
                             "    gl_PointSize = 1.0;\n"
                             "}\n");
    shader(GL_FRAGMENT_SHADER, "precision mediump float;\n"
                               "void main() { gl_FragColor = vec4(1.0); }\n");
    emscripten_glBindAttribLocation(program, 0, "position");
    emscripten_glLinkProgram(program);
    emscripten_glUseProgram(program);
    mvp_place = emscripten_glGetUniformLocation(program, "mvp");
    mvp_known = false;
    emscripten_glGenBuffers(1, &buffer);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, buffer);
    buffer_vertices = 0;
    emscripten_glEnableVertexAttribArray(0);
    emscripten_glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (depth_test)
        emscripten_glEnable(GL_DEPTH_TEST);
    if (viewport_set)
        emscripten_glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    built = true;
}

// The batch into WebGL's buffer: the whole when it holds fewer points,
// else the span from the first point that differs to the last.
void upload(int count) {
    if (count > buffer_vertices) {
        emscripten_glBufferData(GL_ARRAY_BUFFER, 3 * count * sizeof(GLfloat), points,
                                GL_DYNAMIC_DRAW);
        buffer_vertices = count;
    } else if (changed_first < changed_end) {
        emscripten_glBufferSubData(GL_ARRAY_BUFFER, 3 * changed_first * sizeof(GLfloat),
                                   3 * (changed_end - changed_first) * sizeof(GLfloat),
                                   &points[3 * changed_first]);
    }
    changed_first = batch_vertices;
    changed_end = 0;
}

// The batch drawn, with the product of the matrices as Mesa forms it.
void draw_batch() {
    const int count = batched;
    batched = 0;
    if (count == 0 ||
        emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()))
        return;
    if (!built)
        build();
    upload(count);
    matrix mvp = projection;
    page_gl::multiply(mvp, modelview.m, modelview.affine);
    if (!mvp_known || std::memcmp(mvp.m, mvp_given, sizeof mvp_given) != 0) {
        emscripten_glUniformMatrix4fv(mvp_place, 1, GL_FALSE, mvp.m);
        std::memcpy(mvp_given, mvp.m, sizeof mvp_given);
        mvp_known = true;
    }
    emscripten_glDrawArrays(GL_POINTS, 0, count);
}

} // namespace

void glEnable(GLenum cap) {
    if (cap != GL_DEPTH_TEST)
        missing("glEnable: the page's GL has GL_DEPTH_TEST alone");
    depth_test = true;
    emscripten_glEnable(cap);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    viewport[0] = x, viewport[1] = y, viewport[2] = width, viewport[3] = height;
    viewport_set = true;
    emscripten_glViewport(x, y, width, height);
}

void glMatrixMode(GLenum mode) {
    if (mode == GL_MODELVIEW)
        current = &modelview;
    else if (mode == GL_PROJECTION)
        current = &projection;
    else
        missing("glMatrixMode: the page's GL has GL_MODELVIEW and GL_PROJECTION alone");
}

void glLoadIdentity() {
    page_gl::load_identity(*current);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble near, GLdouble far) {
    page_gl::perspective(*current, fovy, aspect, near, far);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    page_gl::translate(*current, x, y, z);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    if (!page_gl::rotate(*current, angle, x, y, z))
        missing("glRotatef: the page's GL turns about no coordinate axis");
}

void glBegin(GLenum mode) {
    if (mode != GL_POINTS || drawing)
        missing("glBegin: the page's GL draws GL_POINTS alone, one glBegin at a time");
    drawing = true;
    batched = 0;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (!drawing)
        missing("glVertex3f: the page's GL takes points between glBegin and glEnd alone");
    if (batched == batch_vertices)
        draw_batch();
    const int at = batched++;
    GLfloat *vertex = points + 3 * at;
    // Bit for bit, as the buffer holds them: -0 and 0 differ there. As
    // integers, which the compiler compares in place (a memcmp would be a
    // call in WebAssembly).
    if ((bits(vertex[0]) ^ bits(x)) | (bits(vertex[1]) ^ bits(y)) |
        (bits(vertex[2]) ^ bits(z))) {
        vertex[0] = x;
        vertex[1] = y;
        vertex[2] = z;
        if (at < changed_first)
            changed_first = at;
        changed_end = at + 1;
    }
}

void glEnd() {
    if (!drawing)
        missing("glEnd: no glBegin before it");
    drawing = false;
    draw_batch();
}
