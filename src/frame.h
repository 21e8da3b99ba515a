// What the program leaves to the window system it is built for, beyond GLUT:
// one file of src/ for each (CMakeLists.txt builds the one that fits).
#pragma once

// Before glutInit: ends the program, as freeglut ends it, on a display name
// that freeglut would take but that the window system cannot use safely.
void start_window_system(int argc, char **argv);

// Each frame's end: frame_drawn() once its points are sent, then the swap,
// then end_frame(), which takes the window's events (nothing reads them
// otherwise: the frame loop never returns to GLUT's main loop) and, in a web
// page, gives the browser its turn.
void frame_drawn();
void end_frame();
