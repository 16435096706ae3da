// Build-time generator of the product picture and the program icon:
//   artgen product.bmp corvana.ico product.pk
// A teal disc (the title band's colour) with a white waveform, drawn with
// 4x4 supersampling. Plain C++ for the build machine; writes BMP and ICO,
// and the picture packed as setup.exe carries it (ui/PackedPixels.h): its
// BITMAPINFOHEADER, then its rows, bottom-up and without padding, packed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ui/PackedPixels.h"

namespace {

struct RGBA {
    double r, g, b, a;
};

// Coverage-weighted colour of one sample point of the design, in a unit
// square (0..1 both ways, y down). Alpha 0 outside the disc.
RGBA Sample(double x, double y) {
    const double cx = 0.5, cy = 0.5, radius = 0.46;
    double dx = x - cx, dy = y - cy;
    double d = std::sqrt(dx * dx + dy * dy);
    if (d > radius)
        return {0, 0, 0, 0};
    // disc: lighter teal at the top-left, the band's teal lower down
    double t = (x + y) / 2.0;
    RGBA c{120 - 40 * t, 205 - 30 * t, 194 - 30 * t, 1};
    if (d > radius - 0.025)   // darker rim
        return {62, 150, 139, 1};
    // waveform: nine rounded bars, heights from a smooth envelope
    const int bars = 9;
    const double left = 0.2, right = 0.8, pitch = (right - left) / bars, half = pitch * 0.28;
    int i = (int)std::floor((x - left) / pitch);
    if (i >= 0 && i < bars) {
        double bx = left + (i + 0.5) * pitch;
        double k = (i + 0.5) / bars;
        double h = 0.07 + 0.23 * std::pow(std::sin(k * 3.14159265), 1.5) *
                              (0.65 + 0.35 * std::cos(i * 2.1));
        double ex = std::fabs(x - bx);
        double ey = std::fabs(y - cy) - h;
        bool inside = ex <= half && (ey <= 0 || ex * ex + ey * ey <= half * half);
        if (inside)
            return {255, 255, 255, 1};
    }
    return c;
}

std::vector<RGBA> Render(int size) {
    std::vector<RGBA> px(size * size);
    const int ss = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            RGBA acc{0, 0, 0, 0};
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    RGBA s = Sample((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size);
                    acc.r += s.r * s.a;
                    acc.g += s.g * s.a;
                    acc.b += s.b * s.a;
                    acc.a += s.a;
                }
            RGBA& p = px[y * size + x];
            p.a = acc.a / (ss * ss);
            if (acc.a > 0) {
                p.r = acc.r / acc.a;
                p.g = acc.g / acc.a;
                p.b = acc.b / acc.a;
            }
        }
    return px;
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(x & 0xff);
    v.push_back((x >> 8) & 0xff);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xffff);
    Put16(v, x >> 16);
}
uint8_t Byte(double d) { return (uint8_t)(d < 0 ? 0 : d > 255 ? 255 : std::lround(d)); }

// BITMAPINFOHEADER (40 bytes)
void InfoHeader(std::vector<uint8_t>& v, int w, int h, int bpp, uint32_t imageSize) {
    Put32(v, 40);
    Put32(v, w);
    Put32(v, h);
    Put16(v, 1);
    Put16(v, bpp);
    Put32(v, 0);
    Put32(v, imageSize);
    Put32(v, 2835);
    Put32(v, 2835);
    Put32(v, 0);
    Put32(v, 0);
}

// 24-bit bitmap of the design on white, bottom-up rows.
std::vector<uint8_t> Bitmap(int size) {
    auto px = Render(size);
    int stride = (size * 3 + 3) & ~3;
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    Put32(v, 14 + 40 + stride * size);
    Put32(v, 0);
    Put32(v, 14 + 40);
    InfoHeader(v, size, size, 24, stride * size);
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const RGBA& p = px[y * size + x];
            v.push_back(Byte(p.b * p.a + 255 * (1 - p.a)));
            v.push_back(Byte(p.g * p.a + 255 * (1 - p.a)));
            v.push_back(Byte(p.r * p.a + 255 * (1 - p.a)));
        }
        for (int i = size * 3; i < stride; ++i)
            v.push_back(0);
    }
    return v;
}

// One icon image: 32-bit BGRA bottom-up plus the 1-bit AND mask.
std::vector<uint8_t> IconImage(int size) {
    auto px = Render(size);
    int maskStride = ((size + 31) / 32) * 4;
    std::vector<uint8_t> v;
    InfoHeader(v, size, size * 2, 32, size * size * 4 + maskStride * size);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const RGBA& p = px[y * size + x];
            v.push_back(Byte(p.b));
            v.push_back(Byte(p.g));
            v.push_back(Byte(p.r));
            v.push_back(Byte(p.a * 255));
        }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x)
            if (px[y * size + x].a < 0.5)
                row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

std::vector<uint8_t> Icon() {
    const int sizes[] = {16, 32, 48};
    std::vector<std::vector<uint8_t>> images;
    for (int s : sizes)
        images.push_back(IconImage(s));
    std::vector<uint8_t> v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, 3);
    uint32_t offset = 6 + 16 * 3;
    for (int i = 0; i < 3; ++i) {
        v.push_back((uint8_t)sizes[i]);
        v.push_back((uint8_t)sizes[i]);
        v.push_back(0);
        v.push_back(0);
        Put16(v, 1);
        Put16(v, 32);
        Put32(v, (uint32_t)images[i].size());
        Put32(v, offset);
        offset += (uint32_t)images[i].size();
    }
    for (auto& img : images)
        v.insert(v.end(), img.begin(), img.end());
    return v;
}

// The packed form of a 24-bit bitmap of Bitmap()'s layout.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& bmp, int size) {
    const size_t header = 14, info = 40;
    const size_t stride = (size_t(size) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> rows;
    for (int y = 0; y < size; ++y) {
        const uint8_t* row = bmp.data() + header + info + y * stride;
        rows.insert(rows.end(), row, row + size * 3);
    }
    std::vector<uint8_t> v(bmp.begin() + header, bmp.begin() + header + info);
    std::vector<uint8_t> packed = ui::PackPixels(rows.data(), size_t(size) * size);
    v.insert(v.end(), packed.begin(), packed.end());
    return v;
}

bool Write(const char* path, const std::vector<uint8_t>& data) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: artgen product.bmp program.ico product.pk\n");
        return 2;
    }
    const std::vector<uint8_t> picture = Bitmap(128);
    if (!Write(argv[1], picture) || !Write(argv[2], Icon()) ||
        !Write(argv[3], Packed(picture, 128))) {
        std::perror("artgen");
        return 1;
    }
    return 0;
}
