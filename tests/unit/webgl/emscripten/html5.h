// Stand-in for Emscripten's <emscripten/html5.h>: what web/gl.cpp calls.
#pragma once

#define EM_BOOL int
#define EM_TRUE 1
#define EM_FALSE 0
typedef int EMSCRIPTEN_WEBGL_CONTEXT_HANDLE;
typedef EM_BOOL (*em_webgl_context_callback)(int event_type, const void *reserved,
                                             void *user_data);

extern "C" {
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE emscripten_webgl_get_current_context();
EM_BOOL emscripten_is_webgl_context_lost(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context);
int emscripten_set_webglcontextlost_callback(const char *target, void *user_data,
                                             EM_BOOL use_capture,
                                             em_webgl_context_callback callback);
}
