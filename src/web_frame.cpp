// A web page's end of a frame: the page's script must give the browser its
// turn. The loop waits here for the browser's next animation frame, and while
// the browser has taken the WebGL context away, until it gives it back. The
// wait is web/frame.js's: it keeps the loop's stack through JavaScript
// Promise Integration where the browser has it, else through Asyncify.

#include "frame.h"

#include <emscripten/html5.h>

extern "C" {
int orvandel_frame_promising();
void orvandel_frame_suspend();
void orvandel_frame_wait();
}

void start_window_system(int, char **) {
}

void frame_drawn() {
}

void end_frame() {
    do
        if (orvandel_frame_promising())
            orvandel_frame_suspend();
        else
            orvandel_frame_wait();
    while (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()));
}
