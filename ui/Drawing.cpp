// Shared drawing: fills, gradients, and the cached fonts and brushes.
#include "ui/Controls.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ui/Internal.h"

namespace ui {

namespace {

// Channels come in on the 0..255 scale and are multiplied by 256 into GradientFill's 16-bit
// channels, so 255.0 becomes 65280 (0xFF00).
TRIVERTEX Vertex(LONG x, LONG y, double r, double g, double b) {
    TRIVERTEX v{};
    v.x = x;
    v.y = y;
    v.Red = (COLOR16)(r * 256);
    v.Green = (COLOR16)(g * 256);
    v.Blue = (COLOR16)(b * 256);
    return v;
}

} // namespace

void FillSolid(HDC dc, const RECT& r, COLORREF c) { FillRect(dc, &r, GetBrush(c)); }

void HorizontalGradient(HDC dc, const RECT& r, COLORREF c1, COLORREF c2) {
    TRIVERTEX v[2] = {};
    v[0].x = r.left;
    v[0].y = r.top;
    // Shifting each 8-bit channel into the high byte gives GradientFill's 16-bit scale: 255
    // becomes 0xFF00.
    v[0].Red = (COLOR16)(GetRValue(c1) << 8);
    v[0].Green = (COLOR16)(GetGValue(c1) << 8);
    v[0].Blue = (COLOR16)(GetBValue(c1) << 8);
    v[1].x = r.right;
    v[1].y = r.bottom;
    v[1].Red = (COLOR16)(GetRValue(c2) << 8);
    v[1].Green = (COLOR16)(GetGValue(c2) << 8);
    v[1].Blue = (COLOR16)(GetBValue(c2) << 8);
    GRADIENT_RECT gr{0, 1};
    GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
}


void DiagonalGradient(HDC dc, const RECT& r, COLORREF c1, COLORREF c2, int steps) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // An empty or inverted rectangle draws nothing.
    if (w <= 0 || h <= 0)
        return;
    // With steps > 0, t snaps to floor(t * steps) / (steps - 1), capped at 1: with steps = 4 the
    // middle corners (t = 0.5) get floor(2) / 3, two thirds of the way to c2. With steps = 1 the
    // divisor is kept at 1.
    auto mix = [&](double t, int a, int b) {
        if (steps > 0)
            t = std::min(1.0, std::floor(t * steps) / (steps - 1 > 0 ? steps - 1 : 1));
        return a + (b - a) * t;
    };
    // The corners carry the colour of their place along the diagonal
    // (t = (x/w + y/h) / 2); two triangles interpolate between them.
    auto at = [&](LONG x, LONG y, double t) {
        return Vertex(x, y, mix(t, GetRValue(c1), GetRValue(c2)),
                      mix(t, GetGValue(c1), GetGValue(c2)),
                      mix(t, GetBValue(c1), GetBValue(c2)));
    };
    TRIVERTEX v[4] = {at(r.left, r.top, 0.0), at(r.right, r.top, 0.5),
                      at(r.right, r.bottom, 1.0), at(r.left, r.bottom, 0.5)};
    // Both triangles share the diagonal from vertex 0 (top-left) to vertex 2 (bottom-right).
    GRADIENT_TRIANGLE t[2] = {{0, 1, 2}, {0, 2, 3}};
    GradientFill(dc, v, 4, t, 2, GRADIENT_FILL_TRIANGLE);
}

// Fonts are cached for the life of the process under height * 2 + bold (height 13 bold gives 27),
// so callers must not delete them. The negative height asks for the character height rather than
// the cell height.
HFONT GetFont(int height, bool bold) {
    static std::map<int, HFONT> fonts;
    int key = height * 2 + (bold ? 1 : 0);
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it->second;
    HFONT f = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    fonts[key] = f;
    return f;
}

// One brush per colour, created on first use and kept for the life of the process. FillSolid and
// the controls share these brushes, so callers must never delete one.
HBRUSH GetBrush(COLORREF c) {
    static std::map<COLORREF, HBRUSH> brushes;
    auto it = brushes.find(c);
    if (it != brushes.end())
        return it->second;
    HBRUSH b = CreateSolidBrush(c);
    brushes[c] = b;
    return b;
}

} // namespace ui
