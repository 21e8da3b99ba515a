// The recording stand-in of webgl_standin.h.
#include "webgl_standin.h"

#include <cstdio>
#include <emscripten/console.h>
#include <webgl/webgl1.h>

namespace webgl_standin {

std::vector<call> calls;
bool context_lost = false;
em_webgl_context_callback lost_callback = nullptr;

// Returns copies in call order, so the result stays valid after calls is cleared.
std::vector<call> named(const std::string &name) {
    std::vector<call> found;
    for (const call &c : calls)
        if (c.name == name)
            found.push_back(c);
    return found;
}

namespace {
// Programs, shaders and buffers draw on this one counter. It starts at 1 because GL uses 0 for no
// object, and it is not set back between tests.
GLuint next_name = 1;

void record(const char *name, std::vector<double> args, const void *data = nullptr,
            size_t bytes = 0) {
    // The floats are copied, so a record survives the caller reusing its memory. With the defaults
    // the range is empty; 24 bytes give 6 floats. A nonzero size needs data that points to that
    // many bytes.
    const float *floats = static_cast<const float *>(data);
    calls.push_back(
        {name, args, std::vector<float>(floats, floats + bytes / sizeof(float))});
}
} // namespace

} // namespace webgl_standin

using webgl_standin::record;

extern "C" {
void emscripten_console_error(const char *text) {
    // Death tests match their expected text against stderr, so the message has to go there.
    std::fprintf(stderr, "%s\n", text);
}
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE emscripten_webgl_get_current_context() {
    // Nonzero, because Emscripten uses 0 for no current context.
    return 1;
}
EM_BOOL emscripten_is_webgl_context_lost(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE) {
    return webgl_standin::context_lost;
}
int emscripten_set_webglcontextlost_callback(const char *, void *, EM_BOOL,
                                             em_webgl_context_callback callback) {
    // Kept so that a test can report a lost context by calling it directly.
    webgl_standin::lost_callback = callback;
    return 0;
}

void emscripten_glEnable(GLenum cap) {
    record("enable", {double(cap)});
}
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("viewport", {double(x), double(y), double(width), double(height)});
}
GLuint emscripten_glCreateShader(GLenum type) {
    record("createShader", {double(type)});
    return webgl_standin::next_name++;
}
// This and the other empty functions record nothing; a test compares the complete list of calls
// after a lost context, so a new record here would change that list.
void emscripten_glShaderSource(GLuint, GLsizei, const GLchar *const *, const GLint *) {
}
void emscripten_glCompileShader(GLuint) {
}
void emscripten_glAttachShader(GLuint, GLuint) {
}
GLuint emscripten_glCreateProgram() {
    record("createProgram", {});
    return webgl_standin::next_name++;
}
void emscripten_glBindAttribLocation(GLuint, GLuint, const GLchar *) {
}
void emscripten_glLinkProgram(GLuint) {
}
void emscripten_glUseProgram(GLuint program) {
    record("useProgram", {double(program)});
}
GLint emscripten_glGetUniformLocation(GLuint, const GLchar *) {
    return 7;
}
void emscripten_glGenBuffers(GLsizei n, GLuint *buffers) {
    for (GLsizei i = 0; i < n; i++)
        buffers[i] = webgl_standin::next_name++;
    record("genBuffers", {double(n)});
}
void emscripten_glBindBuffer(GLenum target, GLuint buffer) {
    record("bindBuffer", {double(target), double(buffer)});
}
void emscripten_glEnableVertexAttribArray(GLuint) {
}
void emscripten_glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei,
                                      const void *) {
}
void emscripten_glBufferData(GLenum, GLsizeiptr size, const void *data, GLenum) {
    // The size is in bytes: 4 points of 3 floats record 48 and 12 floats of data.
    record("bufferData", {double(size)}, data, size);
}
void emscripten_glBufferSubData(GLenum, GLintptr offset, GLsizeiptr size,
                                const void *data) {
    record("bufferSubData", {double(offset), double(size)}, data, size);
}
void emscripten_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean,
                                   const GLfloat *value) {
    // Copies one matrix of 16 floats whatever count says.
    record("uniformMatrix4fv", {double(location), double(count)}, value,
           16 * sizeof(float));
}
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    record("drawArrays", {double(mode), double(first), double(count)});
}
}
