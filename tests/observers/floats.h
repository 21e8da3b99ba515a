// Float helpers shared by the unit and the display tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The float nearest to k/100, read from its decimal text.
inline float nearest_hundredth(int k) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%d.%02d", k < 0 ? "-" : "", std::abs(k) / 100,
                  std::abs(k) % 100);
    return std::strtof(text, nullptr);
}
