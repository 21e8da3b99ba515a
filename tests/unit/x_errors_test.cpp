// X errors in the frame loop: kept while Xlib reports them, with its display
// locked, and handed on to Xlib's default handler after the frame's drain.
#include "program.h"
#include "standin.h"

#include <gtest/gtest.h>

namespace {

using args = std::vector<double>;

// What the stand-in's default handler records of an error.
args contents(const standin::x_error &e) {
    return {double(e.resourceid), double(e.serial), double(e.error_code),
            double(e.request_code), double(e.minor_code)};
}

// The window destroyed: BadWindow on a ChangeWindowAttributes, then
// BadDrawable on a GetGeometry and GLXBadDrawable (minor 11, SwapBuffers).
const standin::x_error bad_window = {0x200002, 41, 3, 2, 0};
const standin::x_error bad_drawable = {0x200002, 44, 9, 14, 0};
const standin::x_error glx_bad_drawable = {0x200003, 47, 160, 152, 11};

struct hand_off {
    long after_swap;
    args error;
};

bool operator==(const hand_off &a, const hand_off &b) {
    return a.after_swap == b.after_swap && a.error == b.error;
}

std::ostream &operator<<(std::ostream &out, const hand_off &h) {
    out << "after swap " << h.after_swap << ": {";
    for (double value : h.error)
        out << " " << static_cast<long long>(value);
    return out << " }";
}

TEST(XErrors, KeepsTheFirstAndHandsItOnAfterTheDrain) {
    const struct {
        const char *what;
        std::map<long, std::vector<standin::x_error>> errors;
        std::vector<hand_off> handed_on;
    } cases[] = {
        {"no error", {}, {}},
        {"one error", {{2, {bad_window}}}, {{2, contents(bad_window)}}},
        {"three errors in one drain",
         {{2, {bad_window, bad_drawable, glx_bad_drawable}}},
         {{2, contents(bad_window)}}},
        // Where the default handler returns instead of exiting (the stand-in's
        // does), a later error is handed on in turn.
        {"one error in each of two drains",
         {{1, {glx_bad_drawable}}, {3, {bad_drawable, bad_window}}},
         {{1, contents(glx_bad_drawable)}, {3, contents(bad_drawable)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        standin::reset();
        standin::record_vertices = false;
        standin::events_per_swap = 2;
        standin::errors_after_swap = c.errors;
        standin::swap_limit = 5; // the drains after swaps 1 to 4
        EXPECT_THROW(scene(), standin::stop);

        std::vector<hand_off> handed_on;
        long swaps = 0, installed = 0;
        const std::vector<standin::call> &calls = standin::calls;
        for (size_t i = 0; i < calls.size(); i++) {
            if (calls[i].name == "glutSwapBuffers")
                swaps++;
            else if (calls[i].name == "XSetErrorHandler") {
                installed++;
                EXPECT_EQ(swaps, 0) << "error handler installed after the first frame";
            } else if (calls[i].name == "XDefaultError") {
                handed_on.push_back({swaps, calls[i].args});
                // The drain's last XPending found the queue empty; the
                // next frame has not begun.
                EXPECT_EQ(calls[i - 1].name, "XPending") << "handed on inside the drain";
                ASSERT_LT(i + 1, calls.size());
                EXPECT_EQ(calls[i + 1].name, "glLoadIdentity")
                    << "something between the hand-off and the next frame";
            }
        }
        EXPECT_EQ(installed, 1);
        EXPECT_EQ(handed_on, c.handed_on);
    }
}

} // namespace
