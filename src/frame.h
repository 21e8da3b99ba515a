// The end of a frame, after its swap: what the window system needs before
// the next frame is drawn.
#pragma once

void end_frame();
