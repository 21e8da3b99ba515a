// The display name checked before glutInit: one that freeglut would open
// with a negative screen ends the program with freeglut's own line for a
// display it cannot open and status 1; any other goes on to GLUT as it is.
// The name is found as freeglut finds it, and its screen read by xcb's own
// parser, that of XOpenDisplay.
#include "frame.h"
#include "standin.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// DISPLAY as the case sets it (null: unset), the test's own put back after.
class DisplayName : public ::testing::Test {
protected:
    void SetUp() override {
        standin::reset();
        const char *display = getenv("DISPLAY");
        had_display = display != nullptr;
        if (had_display)
            saved = display;
    }
    void TearDown() override { set_display(had_display ? saved.c_str() : nullptr); }

    static void set_display(const char *value) {
        if (value != nullptr)
            setenv("DISPLAY", value, 1);
        else
            unsetenv("DISPLAY");
    }

private:
    bool had_display = false;
    std::string saved;
};

// A regular expression that matches the text alone.
std::string exactly(const std::string &text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

struct name_case {
    std::vector<std::string> words; // the command line
    const char *display;            // DISPLAY, or null for none
    const char *refused;            // the name in freeglut's line, or null
};

TEST_F(DisplayName, RefusesANegativeScreenAsFreeglutWouldAndPassesTheRest) {
    const name_case cases[] = {
        {{"orvandel", "-display", ":7.-100000"}, ":0", ":7.-100000"},
        {{"orvandel", "-display", ":7.-1"}, nullptr, ":7.-1"},
        {{"orvandel", "-display", ":7.-2147483648"}, nullptr, ":7.-2147483648"},
        {{"orvandel", "-display", "tcp/host:7.-3"}, nullptr, "tcp/host:7.-3"},
        {{"orvandel"}, ":7.-100000", ":7.-100000"},
        // XOpenDisplay reads DISPLAY for an empty name.
        {{"orvandel", "-display", ""}, ":7.-5", ":7.-5"},
        // freeglut takes the last -display.
        {{"orvandel", "-display", ":7", "-display", ":7.-1"}, nullptr, ":7.-1"},
        {{"orvandel", "-display", ":7.-1", "-display", ":7"}, nullptr, nullptr},
        {{"./orvandel", "-iconic", "-display", ":7.-9", "word"}, nullptr, ":7.-9"},
        // -geometry takes the word after it, even "-display".
        {{"orvandel", "-geometry", "-display", ":7.-1"}, ":7", nullptr},
        {{"orvandel", "-display", ":7"}, nullptr, nullptr},
        {{"orvandel", "-display", "host:7.2"}, nullptr, nullptr},
        {{"orvandel"}, ":7.0", nullptr},
        // A screen that xcb's parser wraps round to 0 works today.
        {{"orvandel", "-display", ":7.4294967296"}, nullptr, nullptr},
        // Names XOpenDisplay cannot parse are freeglut's to report.
        {{"orvandel", "-display", ":7.x"}, nullptr, nullptr},
        {{"orvandel", "-display", "nonsense"}, nullptr, nullptr},
        {{"orvandel"}, nullptr, nullptr},
        // freeglut's own errors on its command line come first.
        {{"orvandel", "-display"}, ":7.-1", nullptr},
        {{"orvandel", "-display", ":7.-1", "-geometry"}, nullptr, nullptr},
        {{"orvandel", "-direct", "-display", ":7.-1", "-indirect"}, nullptr, nullptr},
    };
    for (const name_case &c : cases) {
        std::string line;
        for (const std::string &word : c.words)
            line += " '" + word + "'";
        SCOPED_TRACE("command line" + line + ", DISPLAY " +
                     (c.display != nullptr ? c.display : "unset"));
        set_display(c.display);
        std::vector<char *> argv;
        for (const std::string &word : c.words)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        const int argc = static_cast<int>(c.words.size());

        // Each in a child process, which the check may end.
        if (c.refused != nullptr) {
            const std::string message = "freeglut (" + c.words[0] +
                                        "): failed to open display '" + c.refused + "'\n";
            EXPECT_EXIT(start_window_system(argc, argv.data()),
                        ::testing::ExitedWithCode(1), exactly(message));
        } else {
            EXPECT_EXIT(
                {
                    start_window_system(argc, argv.data());
                    fputs("went on to glutInit\n", stderr);
                    exit(0);
                },
                ::testing::ExitedWithCode(0), exactly("went on to glutInit\n"));
        }
    }
}

} // namespace
