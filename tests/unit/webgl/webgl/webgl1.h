// Stand-in for Emscripten's <webgl/webgl1.h>: the WebGL calls web/gl.cpp
// makes, recorded by standin.cpp.
#pragma once

#include <GL/gl.h>

extern "C" {
void emscripten_glEnable(GLenum cap);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const GLchar *const *source,
                               const GLint *length);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glAttachShader(GLuint program, GLuint shader);
GLuint emscripten_glCreateProgram();
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const GLchar *name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glUseProgram(GLuint program);
GLint emscripten_glGetUniformLocation(GLuint program, const GLchar *name);
// Writes n names to buffers, which must have room for them.
void emscripten_glGenBuffers(GLsizei n, GLuint *buffers);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glEnableVertexAttribArray(GLuint index);
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type,
                                      GLboolean normalized, GLsizei stride,
                                      const void *pointer);
void emscripten_glBufferData(GLenum target, GLsizeiptr size, const void *data,
                             GLenum usage);
// Offset and size are in bytes: with 12 bytes to a point, replacing the third point alone takes
// offset 24 and size 12.
void emscripten_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                                const void *data);
void emscripten_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                   const GLfloat *value);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
}
