// Stand-in for Emscripten's <emscripten/console.h>: what web/gl.cpp calls.
#pragma once

extern "C" void emscripten_console_error(const char *text);
