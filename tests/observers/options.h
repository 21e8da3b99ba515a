// The checkers' options, each read from a table that also prints the
// checker's usage.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

struct option {
    std::string name;   // "--raster"
    std::string takes;  // what its value may be, for the usage; empty for a flag
    std::string *value; // the value given (the last, if given twice); "set" for a flag
};

// Reads the options at the front of args into their values and leaves the
// operands in args; false for an option without its value, or a flag given
// twice.
inline bool read_options(const std::vector<option> &table,
                         std::vector<std::string> &args) {
    size_t at = 0;
    for (;;) {
        const option *found = nullptr;
        for (const option &o : table)
            if (at < args.size() && args[at] == o.name)
                found = &o;
        if (!found)
            break;
        if (found->takes.empty()) {
            if (!found->value->empty())
                return false;
            *found->value = "set";
            at++;
        } else {
            if (at + 1 == args.size())
                return false;
            *found->value = args[at + 1];
            at += 2;
        }
    }
    args.erase(args.begin(), args.begin() + at);
    return true;
}

// The usage, with status 2: the options two to a line, and the operands on
// the options' line where they take one line, on a line of their own
// otherwise.
inline int usage(const char *checker, const std::vector<option> &table,
                 const char *operands) {
    const char *indent = "\n       "; // under the checker's name
    std::cerr << "usage: " << checker;
    for (size_t i = 0; i < table.size(); i++)
        std::cerr << (i > 0 && i % 2 == 0 ? indent : " ") << "[" << table[i].name
                  << (table[i].takes.empty() ? "" : " " + table[i].takes) << "]";
    std::cerr << (table.size() > 2 ? indent : " ") << operands << "\n";
    return 2;
}

// A whole number of at least 1, or -1 for what is not one.
inline long count(const std::string &text) {
    char *end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == 0 && n >= 1 ? n : -1;
}
