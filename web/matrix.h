// The web page's GL matrices, worked out as Mesa works out its own
// (src/mesa/math/m_matrix.c and GLU's project.c), operation for operation in
// the same precision, so that the page's frame at every angle of a run is the
// frame that Mesa draws on the desktop. Column-major, as GL hands them out.
// Built for the web page (web/gl.cpp) and, beside real Mesa, for its test.
#pragma once

#include <cmath>
#include <cstring>

namespace page_gl {

const double pi = 3.14159265358979323846; // Mesa's M_PI and GLU's __glPi

struct matrix {
    float m[16];
    // No projective part: Mesa then multiplies the upper 3 x 4 alone
    // (matmul34) and sets the last row to 0, 0, 0, 1.
    bool affine;
};

inline void load_identity(matrix &a) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(a.m, identity, sizeof identity);
    a.affine = true;
}

// a = a b, each element summed left to right as Mesa sums it.
inline void multiply(matrix &a, const float *b, bool b_affine) {
    float p[16];
    const float *m = a.m;
    const bool affine = a.affine && b_affine;
    for (int i = 0; i < 4; i++) {
        const float ai0 = m[i], ai1 = m[4 + i], ai2 = m[8 + i], ai3 = m[12 + i];
        if (affine && i == 3) {
            p[3] = 0, p[7] = 0, p[11] = 0, p[15] = 1;
            break;
        }
        for (int j = 0; j < 4; j++) {
            const float *bj = b + 4 * j;
            float sum = ai0 * bj[0] + ai1 * bj[1] + ai2 * bj[2];
            if (!affine)
                sum = sum + ai3 * bj[3];
            else if (j == 3)
                sum = sum + ai3;
            p[4 * j + i] = sum;
        }
    }
    std::memcpy(a.m, p, sizeof p);
    a.affine = affine;
}

inline void translate(matrix &a, float x, float y, float z) {
    float *m = a.m;
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
}

// glRotatef: a turn of angle degrees about (x, y, z). Mesa leaves the
// matrix alone at 0 degrees, works out the radians in double and rounds them
// to float for sinf and cosf, and builds the turn in float from the axis made
// unit; it has shortcuts of its own for the three coordinate axes, which
// this GL does not take: the turn about any such axis is not for this page.
inline bool rotate(matrix &a, float angle, float x, float y, float z) {
    if (angle == 0.0f)
        return true;
    if ((x == 0.0f) + (y == 0.0f) + (z == 0.0f) == 2)
        return false;
    const float radians = static_cast<float>(angle * pi / 180.0);
    const float s = std::sin(radians), c = std::cos(radians);
    const float mag = std::sqrt(x * x + y * y + z * z);
    if (mag <= 1.0e-4f)
        return true;
    x /= mag;
    y /= mag;
    z /= mag;
    const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
    const float xs = x * s, ys = y * s, zs = z * s, one_c = 1.0f - c;
    float r[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    r[0] = (one_c * xx) + c;
    r[4] = (one_c * xy) - zs;
    r[8] = (one_c * zx) + ys;
    r[1] = (one_c * xy) + zs;
    r[5] = (one_c * yy) + c;
    r[9] = (one_c * yz) - xs;
    r[2] = (one_c * zx) - ys;
    r[6] = (one_c * yz) + xs;
    r[10] = (one_c * zz) + c;
    multiply(a, r, true);
    return true;
}

// gluPerspective as GLU works it out, in double, then multiplied in as
// glMultMatrixd hands it to Mesa: each element rounded to float. GLU
// leaves the matrix alone where the view has no depth, width or angle.
inline void perspective(matrix &a, double fovy, double aspect, double near, double far) {
    const double radians = fovy / 2 * pi / 180;
    const double delta = far - near, sine = std::sin(radians);
    if (delta == 0 || sine == 0 || aspect == 0)
        return;
    const double cotangent = std::cos(radians) / sine;
    double p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    p[0] = cotangent / aspect;
    p[5] = cotangent;
    p[10] = -(far + near) / delta;
    p[11] = -1;
    p[14] = -2 * near * far / delta;
    p[15] = 0;
    float f[16];
    for (int i = 0; i < 16; i++)
        f[i] = static_cast<float>(p[i]);
    multiply(a, f, false);
}

} // namespace page_gl
