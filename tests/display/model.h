// What the demo should draw, worked out here on its own: the cloud from this
// C library's rand, and where each point lands in the 640 x 480 viewport.
#pragma once

#include "floats.h"

#include <cmath>
#include <cstdlib>
#include <vector>

struct point {
    float x, y, z;
};

// The first 30,000 results of the unseeded generator, three a point. Call it
// before anything else in the process draws from rand.
inline std::vector<point> cloud() {
    std::vector<point> points(10000);
    for (point &p : points) {
        p.x = nearest_hundredth(rand() % 200 - 100);
        p.y = nearest_hundredth(rand() % 200 - 100);
        p.z = nearest_hundredth(rand() % 200 - 100);
    }
    return points;
}

struct window_point {
    double x, y; // window coordinates, pixels from the lower-left corner
};

// A turn of angle degrees about the axis (1, 1, 0).
struct turn {
    double c, s;
    explicit turn(double angle) {
        const double radians = angle * std::acos(-1.0) / 180.0;
        c = std::cos(radians);
        s = std::sin(radians);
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
