// X errors in the frame loop: those that arrive while a frame ends (in the
// swap or the drain) are kept while Xlib reports them, with its display
// locked, and the first is handed on to Xlib's default handler after the
// drain; one during the frame's drawing goes to that handler at once.
#include "program.h"
#include "standin.h"

#include <gtest/gtest.h>

namespace {

using args = std::vector<double>;

// What the stand-in's default handler records of an error: whether the
// display was locked, then the error's fields.
args handed(bool locked, const standin::x_error &e) {
    return {double(locked),       double(e.resourceid),   double(e.serial),
            double(e.error_code), double(e.request_code), double(e.minor_code)};
}

// The window destroyed: BadWindow on a ChangeWindowAttributes, then
// BadDrawable on a GetGeometry and GLXBadDrawable (minor 11, SwapBuffers).
const standin::x_error bad_window = {0x200002, 41, 3, 2, 0};
const standin::x_error bad_drawable = {0x200002, 44, 9, 14, 0};
const standin::x_error glx_bad_drawable = {0x200003, 47, 160, 152, 11};

struct hand_off {
    long after_swap;
    std::string after_call; // the call just before it
    args error;
};

bool operator==(const hand_off &a, const hand_off &b) {
    return a.after_swap == b.after_swap && a.after_call == b.after_call &&
           a.error == b.error;
}

std::ostream &operator<<(std::ostream &out, const hand_off &h) {
    out << "after swap " << h.after_swap << ", " << h.after_call << ": {";
    for (double value : h.error)
        out << " " << static_cast<long long>(value);
    return out << " }";
}

TEST(XErrors, KeepsTheFirstOfAFramesEndAndHandsItOnAfterTheDrain) {
    const struct {
        const char *what;
        std::vector<standin::x_errors> errors;
        std::vector<hand_off> handed_on;
    } cases[] = {
        {"no error", {}, {}},
        {"one in a drain",
         {{2, "XPending", {bad_window}}},
         {{2, "XPending", handed(false, bad_window)}}},
        // zink's glXSwapBuffers reports the destroyed window itself.
        {"one in a swap",
         {{2, "glutSwapBuffers", {glx_bad_drawable}}},
         {{3, "XPending", handed(false, glx_bad_drawable)}}},
        {"three in a drain",
         {{2, "XPending", {bad_window, bad_drawable, glx_bad_drawable}}},
         {{2, "XPending", handed(false, bad_window)}}},
        {"one in a swap, two in its drain",
         {{1, "glutSwapBuffers", {glx_bad_drawable}},
          {2, "XPending", {bad_drawable, bad_window}}},
         {{2, "XPending", handed(false, glx_bad_drawable)}}},
        // As Xlib's own handling: the driver would go on with what failed.
        {"one during the drawing",
         {{2, "glClear", {bad_drawable}}},
         {{2, "glClear", handed(true, bad_drawable)}}},
        // Where the default handler returns instead of exiting (the stand-in's
        // does), a later error is handed on in turn.
        {"one in each of two drains",
         {{1, "XPending", {glx_bad_drawable}},
          {3, "XPending", {bad_drawable, bad_window}}},
         {{1, "XPending", handed(false, glx_bad_drawable)},
          {3, "XPending", handed(false, bad_drawable)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        standin::reset();
        standin::record_vertices = false;
        standin::events_per_swap = 2;
        standin::errors_to_read = c.errors;
        standin::swap_limit = 5; // the drains after swaps 1 to 4
        char name[] = "orvandel";
        char *argv[] = {name, nullptr};
        EXPECT_THROW(orvandel_main(1, argv), standin::stop);

        std::vector<hand_off> handed_on;
        long swaps = 0, installed = 0;
        const std::vector<standin::call> &calls = standin::calls;
        for (size_t i = 0; i < calls.size(); i++) {
            if (calls[i].name == "glutSwapBuffers")
                swaps++;
            else if (calls[i].name == "XSetErrorHandler") {
                installed++;
                EXPECT_EQ(swaps, 0) << "error handler installed after the first frame";
                EXPECT_EQ(i, 0u) << "error handler installed after GLUT's start";
            } else if (calls[i].name == "XDefaultError") {
                handed_on.push_back({swaps, calls[i - 1].name, calls[i].args});
                // After a drain, its last XPending found the queue empty and
                // the next frame has not begun.
                ASSERT_LT(i + 1, calls.size());
                if (calls[i - 1].name == "XPending") {
                    EXPECT_EQ(calls[i + 1].name, "glLoadIdentity")
                        << "handed on inside the drain";
                }
            }
        }
        EXPECT_EQ(installed, 1);
        EXPECT_EQ(handed_on, c.handed_on);
    }
}

} // namespace
