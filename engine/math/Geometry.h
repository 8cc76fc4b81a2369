/*
 * Boxes store a corner and size, or a centre and half size, and compute their edges on request, so
 * nothing has to be kept in step when a field changes. Rotations can start as Euler angles, are
 * combined and applied as quaternions, and enter a matrix through TRS. Matrices act on column
 * vectors, so the right-hand factor of a product applies first. SetMinMax and Encapsulate are the
 * only methods that change their object.
 */
#pragma once
// Rectangles, boxes, rotations and matrices.
#include <algorithm>
#include <cmath>

#include "engine/math/Vector.h"

namespace engine {

constexpr float Deg2Rad = 3.14159265358979f / 180.0f;
constexpr float Rad2Deg = 180.0f / 3.14159265358979f;

// Min edges are inside and max edges outside, so a point on the border between two adjacent
// rectangles belongs to one of them. Width and height are expected not to be negative: a negative
// width puts xMax left of x and Contains then fails for every point.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
    // The comparisons are strict, so rectangles that merely touch do not overlap: x 0 with width 2
    // against x 2 fails at 2 < 2.
    constexpr bool Overlaps(const Rect& o) const { return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax(); }
    constexpr bool operator==(const Rect&) const = default;
};

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const RectInt&) const = default;
};

// Axis-aligned box by centre and half size.
struct Bounds {
    Vector3 center, extents;
    constexpr Bounds() = default;
    // Takes the full size, not the extents: (2, 4, 6) is stored as (1, 2, 3).
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    // The extents must be set first because the centre is derived from them: corners 2 and 6 give
    // extents 2, then centre 4.
    void SetMinMax(Vector3 mn, Vector3 mx) { extents = (mx - mn) * 0.5f; center = mn + extents; }
    void Encapsulate(Vector3 p) {
        // Both corners are copied before SetMinMax overwrites the fields they come from. A default
        // box is a point at the origin, so growing it keeps the origin inside; to enclose a set of
        // points, start with the first one as centre and a zero size.
        Vector3 mn = Min(), mx = Max();
        SetMinMax({std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)},
                  {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)});
    }
    constexpr bool Contains(Vector3 p) const {
        Vector3 mn = Min(), mx = Max();
        // Both faces count as inside, unlike in Rect and BoundsInt, so a box of zero size still
        // contains its centre.
        return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
    }
    constexpr bool Intersects(const Bounds& o) const {
        Vector3 a = Min(), b = Max(), c = o.Min(), d = o.Max();
        // One separated axis is enough to miss. Touching faces count as a hit, which differs from
        // Rect::Overlaps.
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    constexpr bool operator==(const Bounds&) const = default;
};

// Integer box of cells: position and size per axis; the max corner is exclusive.
struct BoundsInt {
    Vector3Int position, size;
    constexpr BoundsInt() = default;
    constexpr BoundsInt(Vector3Int p, Vector3Int s) : position(p), size(s) {}
    constexpr BoundsInt(int x, int y, int z, int sx, int sy, int sz) : position(x, y, z), size(sx, sy, sz) {}
    constexpr int xMin() const { return position.x; }
    constexpr int yMin() const { return position.y; }
    constexpr int zMin() const { return position.z; }
    constexpr int xMax() const { return position.x + size.x; }
    constexpr int yMax() const { return position.y + size.y; }
    constexpr int zMax() const { return position.z + size.z; }
    constexpr Vector3Int Min() const { return position; }
    constexpr Vector3Int Max() const { return position + size; }
    constexpr bool Contains(Vector3Int p) const {
        // Position 0 and size 3 cover cells 0, 1 and 2. A zero size on one axis leaves the whole
        // box empty.
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax() && p.z >= zMin() && p.z < zMax();
    }
    constexpr bool operator==(const BoundsInt&) const = default;
};

// The rotation methods expect unit length. Nothing here restores it, so rounding builds up over a
// long chain of products.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quaternion&) const = default;
    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    // Rotation by Euler angles in degrees, applied z, then x, then y.
    static Quaternion Euler(float ex, float ey, float ez) {
        // A quaternion holds the sine and cosine of half the angle, hence the 0.5f. A turn of 90
        // degrees about y alone gives (0, 0.7071, 0, 0.7071).
        float cx = std::cos(ex * Deg2Rad * 0.5f), sx = std::sin(ex * Deg2Rad * 0.5f);
        float cy = std::cos(ey * Deg2Rad * 0.5f), sy = std::sin(ey * Deg2Rad * 0.5f);
        float cz = std::cos(ez * Deg2Rad * 0.5f), sz = std::sin(ez * Deg2Rad * 0.5f);
        // This is the product qy * qx * qz multiplied out, where the rightmost factor acts first.
        // EulerAngles relies on the same order, so the two must change together.
        return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                cy * cx * cz + sy * sx * sz};
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    // a * b rotates by b first and then by a; swapping the operands generally gives another
    // rotation.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Rotates v with two cross products instead of two quaternion products. For 90 degrees about
    // y, (0, 0, 1) gives t = (1.4142, 0, 0), and the sum is (1, 0, 0).
    constexpr Vector3 operator*(Vector3 v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    // This is the conjugate, which equals the inverse only at unit length.
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }
    // Euler angles in degrees in [0, 360).
    Vector3 EulerAngles() const {
        // fmod keeps the sign of its argument, so negative angles need the extra turn: -90 becomes
        // 270.
        auto wrap = [](float d) { d = std::fmod(d, 360.0f); return d < 0 ? d + 360.0f : d; };
        float sinx = 2.0f * (w * x - y * z);
        // Rounding can push the sine slightly past 1, where asin would return NaN, so the angle is
        // pinned to 90 degrees with the sine's sign.
        float ax = std::fabs(sinx) >= 1.0f ? std::copysign(90.0f, sinx) : std::asin(sinx) * Rad2Deg;
        float ay = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * Rad2Deg;
        float az = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * Rad2Deg;
        return {wrap(ax), wrap(ay), wrap(az)};
    }
};

// Column-major 4x4 matrix: m[column][row].
struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s) {
        Matrix4x4 o;
        // Each column is the image of one scaled axis, so scale acts before rotation. Translation
        // goes into column 3 unscaled and unrotated.
        Vector3 cx = r * Vector3{s.x, 0, 0}, cy = r * Vector3{0, s.y, 0}, cz = r * Vector3{0, 0, s.z};
        o.m[0][0] = cx.x; o.m[0][1] = cx.y; o.m[0][2] = cx.z; o.m[0][3] = 0;
        o.m[1][0] = cy.x; o.m[1][1] = cy.y; o.m[1][2] = cy.z; o.m[1][3] = 0;
        o.m[2][0] = cz.x; o.m[2][1] = cz.y; o.m[2][2] = cz.z; o.m[2][3] = 0;
        o.m[3][0] = t.x;  o.m[3][1] = t.y;  o.m[3][2] = t.z;  o.m[3][3] = 1;
        return o;
    }
    Matrix4x4 operator*(const Matrix4x4& b) const {
        Matrix4x4 o;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                // Row r of this matrix times column c of b. The sums go into a separate matrix, so
                // a matrix can be multiplied by itself.
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[k][r] * b.m[c][k];
                o.m[c][r] = s;
            }
        return o;
    }
    Vector3 MultiplyPoint(Vector3 p) const {
        // A TRS matrix gives w = 1 and skips the division; a projection may not. With w = 0 the
        // undivided point is returned, since there is nothing finite to divide to.
        float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
        Vector3 o{m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                  m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                  m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
        return w != 0.0f && w != 1.0f ? o / w : o;
    }
    // Leaves out column 3, so translation has no effect; use it for directions and offsets. Scale
    // still changes the length.
    Vector3 MultiplyVector(Vector3 v) const {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }
    // General inverse (cofactor expansion); a singular matrix yields the identity.
    Matrix4x4 Inverse() const;
};

// Fills inv with the adjugate and divides it by the determinant. Flat index i means column i / 4
// and row i % 4, so a[12] is the x translation.
inline Matrix4x4 Matrix4x4::Inverse() const {
    const float* a = &m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing cofactors already in inv.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 o;
    // o is still the identity here, so a caller cannot tell a singular matrix from an inverted
    // identity. The test is exact: a nearly singular matrix goes on to the division.
    if (det == 0.0f) return o;
    float* d = &o.m[0][0];
    for (int i = 0; i < 16; ++i) d[i] = inv[i] / det;
    return o;
}

}  // namespace engine
