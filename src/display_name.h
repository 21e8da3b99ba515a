// The display name that freeglut's glutInit opens, read the way it reads it:
// the last -display option's argument, else DISPLAY. -geometry takes the
// argument after it, whatever that is.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Null where there is none, and where glutInit ends on the command line
// before it opens a display (an option without its argument, -direct with
// -indirect), with an error of its own.
inline const char *glut_display_name(int argc, char **argv) {
    const char *name = getenv("DISPLAY");
    bool direct = false, indirect = false;
    for (int i = 1; i < argc; i++) {
        const bool takes_argument =
            strcmp(argv[i], "-display") == 0 || strcmp(argv[i], "-geometry") == 0;
        if (takes_argument && i + 1 == argc)
            return nullptr;
        if (strcmp(argv[i], "-display") == 0)
            name = argv[i + 1];
        direct = direct || strcmp(argv[i], "-direct") == 0;
        indirect = indirect || strcmp(argv[i], "-indirect") == 0;
        if (takes_argument)
            i++;
    }
    return direct && indirect ? nullptr : name;
}

// Starts an error message on stderr as freeglut starts its own, "freeglut
// (PROGRAM): ", PROGRAM being argv[0] where there is one.
inline void glut_error_prefix(int argc, char **argv) {
    fprintf(stderr, "freeglut ");
    if (argc > 0 && argv[0] != nullptr)
        fprintf(stderr, "(%s): ", argv[0]);
}
