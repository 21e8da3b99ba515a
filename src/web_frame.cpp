// The program's part in a web page: after each swap the loop gives the
// browser its turn.
#include "frame.h"

#include <emscripten.h>
#include <emscripten/html5.h>

// A page's script must give the browser its turn: the loop waits here, its
// stack kept by Asyncify, for the browser's next animation frame, and while
// the browser has taken the WebGL context away, until it gives it back.
EM_ASYNC_JS(void, next_animation_frame, (),
            { await new Promise(function(resume) { requestAnimationFrame(resume); }); });

static void wait_for_frame() {
    do
        next_animation_frame();
    while (emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()));
}

void start_window_system(int, char **) {
}

void frame_drawn() {
}

void end_frame() {
    wait_for_frame();
}
