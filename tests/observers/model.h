// What the demo should draw, worked out here on its own: the cloud from a C
// runtime's rand, and where each point lands in the 640 x 480 viewport.
#pragma once

#include "floats.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct point {
    float x, y, z;
};

// Microsoft's C runtime generator, which a Windows build of the demo draws
// from: a linear congruential generator whose results are bits 16 to 30 of
// its state, RAND_MAX 32,767, as if seeded with 1.
struct msvcrt_rand {
    uint32_t state = 1;
    int operator()() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// musl's generator, which Emscripten's C library has and so the web page
// draws from: a 64-bit linear congruential generator from state 0 whose
// results are bits 33 to 63 of its state, RAND_MAX 2^31 - 1.
struct musl_rand {
    uint64_t state = 0;
    int operator()() {
        state = state * 6364136223846793005u + 1u;
        return static_cast<int>(state >> 33);
    }
};

// The cloud from the first 30,000 results of an unseeded generator, three a
// point.
template <class Generator> std::vector<point> cloud(Generator next) {
    std::vector<point> points(10000);
    for (point &p : points) {
        p.x = nearest_hundredth(next() % 200 - 100);
        p.y = nearest_hundredth(next() % 200 - 100);
        p.z = nearest_hundredth(next() % 200 - 100);
    }
    return points;
}

// The cloud as this C library's rand makes it. Call it before anything else
// in the process draws from rand.
inline std::vector<point> cloud() {
    return cloud([] { return rand(); });
}

struct window_point {
    double x, y; // window coordinates, pixels from the lower-left corner
};

// A turn of angle degrees about the axis (1, 1, 0), its sine and cosine as
// Mesa works them out (_math_matrix_rotate, on Linux and under Wine), and so
// the web page's own GL (web/matrix.h): the radians in double, angle * M_PI /
// 180.0, rounded to float for sinf and cosf: in steps of 2^-8 radian from
// 2^21 degrees on.
struct turn {
    double c, s;
    explicit turn(float angle) {
        const float r =
            static_cast<float>(static_cast<double>(angle) * std::acos(-1.0) / 180.0);
        c = std::cos(r); // cosf and sinf
        s = std::sin(r);
    }
};

// The turn, a move of 5 along -z, the perspective of 45 degrees with aspect
// 1.33, near 0.1 and far 100, and the viewport 0, 0, 640, 480, all in double.
inline window_point project(point p, const turn &t) {
    const double u = 1.0 / std::sqrt(2.0); // the unit axis is (u, u, 0)
    const double x = p.x, y = p.y, z = p.z, c = t.c, s = t.s;
    // Rodrigues: v c + (k x v) s + k (k . v)(1 - c)
    const double kv = u * x + u * y;
    const double ex = x * c + (u * z) * s + u * kv * (1 - c);
    const double ey = y * c - (u * z) * s + u * kv * (1 - c);
    const double ez = z * c + (u * y - u * x) * s - 5.0;
    const double f = 1.0 / std::tan(22.5 * std::acos(-1.0) / 180.0);
    const double ndc_x = (f / 1.33) * ex / -ez;
    const double ndc_y = f * ey / -ez;
    return {(ndc_x + 1.0) * 320.0, (ndc_y + 1.0) * 240.0};
}
