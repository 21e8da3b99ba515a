// The program's part where the window system is none of X11, Windows and a
// web page: GLUT alone.
#include "frame.h"

void start_window_system(int, char **) {
}

void frame_drawn() {
}

void end_frame() {
}
