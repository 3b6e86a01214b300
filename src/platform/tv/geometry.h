/*
 * Integer points and rectangles for positions, sizes and clipping. The operations that change a
 * rectangle work in place and return it, so calls can be chained. Nothing puts the corners in
 * order, so test Empty before relying on a width or height.
 */
#pragma once

#include <algorithm>
#include <cstdint>

// Screen coordinates in character cells; rectangles exclude their right and bottom edges.
struct TPoint {
    int x = 0;
    int y = 0;

    friend constexpr TPoint operator+(TPoint a, TPoint b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr TPoint operator-(TPoint a, TPoint b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr bool operator==(TPoint a, TPoint b) = default;
};

struct TRect {
    TPoint a;
    TPoint b;

    constexpr TRect() = default;
    constexpr TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    constexpr TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

    constexpr TRect& Move(int dx, int dy) {
        a.x += dx, a.y += dy, b.x += dx, b.y += dy;
        return *this;
    }
    constexpr TRect& Grow(int dx, int dy) {
        a.x -= dx, a.y -= dy, b.x += dx, b.y += dy;
        return *this;
    }
    // Rectangles that do not meet give an inverted result: columns 0 to 5 with 8 to 10 leave a.x =
    // 8 and b.x = 5, which Empty reports and Width gives as -3.
    constexpr TRect& Intersect(const TRect& r) {
        a.x = std::max(a.x, r.a.x), a.y = std::max(a.y, r.a.y);
        b.x = std::min(b.x, r.b.x), b.y = std::min(b.y, r.b.y);
        return *this;
    }
    // An empty rectangle is not ignored: a default one stretches the result to the origin.
    constexpr TRect& Union(const TRect& r) {
        a.x = std::min(a.x, r.a.x), a.y = std::min(a.y, r.a.y);
        b.x = std::max(b.x, r.b.x), b.y = std::max(b.y, r.b.y);
        return *this;
    }
    constexpr bool Contains(TPoint p) const {
        return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y;
    }
    constexpr bool Empty() const { return a.x >= b.x || a.y >= b.y; }
    constexpr int Width() const { return b.x - a.x; }
    constexpr int Height() const { return b.y - a.y; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
