// A recording stand-in for the Emscripten calls of the web page's GL
// (web/gl.cpp), so that its vertex path can be run on this machine.
#pragma once

#include <emscripten/html5.h>
#include <string>
#include <vector>

namespace webgl_standin {

// One WebGL call: its name, its number arguments, and the floats it handed
// over (a buffer's bytes, a matrix).
struct call {
    std::string name;
    std::vector<double> args;
    std::vector<float> data;
};

extern std::vector<call> calls;
extern bool context_lost; // what emscripten_is_webgl_context_lost answers
extern em_webgl_context_callback lost_callback;

// The calls of the given name.
std::vector<call> named(const std::string &name);

} // namespace webgl_standin
