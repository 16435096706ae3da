// The product picture: setup.exe carries it packed, and the form shows a
// bitmap with exactly the pixels of the picture the build drew.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Controls.h"

namespace {

// The bitmap's pixels as 24-bit bottom-up rows.
std::vector<uint8_t> PixelsOf(HBITMAP bitmap, int& width, int& height) {
    BITMAP b{};
    if (!GetObjectA(bitmap, sizeof b, &b)) return {};
    width = b.bmWidth;
    height = b.bmHeight;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bits(size_t((width * 3 + 3) & ~3) * height);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, UINT(height), bits.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != height) return {};
    return bits;
}

TEST(ProductPicture, ShowsThePixelsOfTheDrawnPicture) {
    HBITMAP packed = ui::LoadPackedBitmap(GetModuleHandleA(nullptr), "PRODUCT");
    ASSERT_NE(packed, nullptr);
    // the picture as the build drew it, made into a bitmap the way a bitmap
    // resource is
    const std::string drawn = std::string("Z:") + PRODUCT_BMP;
    HBITMAP reference = (HBITMAP)LoadImageA(nullptr, drawn.c_str(), IMAGE_BITMAP, 0, 0,
                                            LR_LOADFROMFILE);
    ASSERT_NE(reference, nullptr) << drawn;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<uint8_t> a = PixelsOf(packed, w1, h1), b = PixelsOf(reference, w2, h2);
    EXPECT_EQ(w1, 128);
    EXPECT_EQ(h1, 128);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the packed picture's pixels differ from the drawn picture's";
    // not a blank picture: the disc and the waveform are there
    size_t white = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3)
        if (a[i] == 255 && a[i + 1] == 255 && a[i + 2] == 255) ++white;
    EXPECT_GT(white, 0u);
    EXPECT_LT(white, a.size() / 3);
    DeleteObject(packed);
    DeleteObject(reference);
}

TEST(ProductPicture, AMissingResourceGivesNoBitmap) {
    EXPECT_EQ(ui::LoadPackedBitmap(GetModuleHandleA(nullptr), "NO_SUCH_PICTURE"), nullptr);
    // the licence text is an RCDATA resource too, but no picture
    EXPECT_EQ(ui::LoadPackedBitmap(GetModuleHandleA(nullptr), "LICENCE"), nullptr);
}

} // namespace
