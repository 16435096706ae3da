// The packed picture form: what is packed unpacks to the same pixels, and
// damaged data is refused whole.
#include "ui/PackedPixels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a picture of 3 bytes per pixel, one pixel per letter. Equal letters give equal pixels,
// and neighbouring letters that differ never pack into a run. For example, 'a' (97) gives 97, 35
// (291 taken mod 256) and 158.
std::vector<uint8_t> Pixels(const std::string& pattern) {
    // one letter per pixel: the same letter, the same pixel
    std::vector<uint8_t> px;
    for (char c : pattern) {
        px.push_back(uint8_t(c));
        px.push_back(uint8_t(c * 3));
        px.push_back(uint8_t(255 - c));
    }
    return px;
}

// Each case packs the pattern and checks the packed size. A piece costs one lead byte plus 3 bytes
// for every pixel it stores.
struct Case {
    const char* name;
    std::string pattern;
    size_t packedSize;   // lead bytes + pixel bytes
};

TEST(PackedPixels, UnpacksToWhatWasPacked) {
    // The sizes show how pieces are formed. Two equal pixels already pack as a run of one lead
    // byte and one pixel, and 129 equal pixels still fit one run. A 130th pixel starts a second
    // piece, and 259 = 129 + 129 + 1 takes three.
    const Case cases[] = {
        {"nothing", "", 0},
        {"one pixel", "a", 1 + 3},
        {"a pair is a run", "aa", 1 + 3},
        {"all different", "abcdef", 1 + 18},
        {"literals then a run", "abccc", 1 + 6 + 1 + 3},
        {"longest run", std::string(129, 'x'), 1 + 3},
        {"run one past the longest", std::string(130, 'x'), 1 + 3 + 1 + 3},
        {"two runs past the longest", std::string(259, 'x'), 3 * (1 + 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px = Pixels(c.pattern);
        // The count passed is pixels, the pattern length, not px.size(), which is three times
        // that.
        std::vector<uint8_t> packed = ui::PackPixels(px.data(), c.pattern.size());
        EXPECT_EQ(packed.size(), c.packedSize);
        std::vector<uint8_t> out;
        // Unpacking is told the pixel count the picture should have; a count that does not match
        // the data is refused.
        ASSERT_TRUE(ui::UnpackPixels(packed.data(), packed.size(), c.pattern.size(), out));
        EXPECT_EQ(out, px);
    }
}

TEST(PackedPixels, LongLiteralStretchesAndMixedPictures) {
    // 300 pixels that never repeat their neighbour (three literal pieces),
    // then a picture-like row: background, an edge, a bar, background
    std::string pattern;
    for (int i = 0; i < 300; ++i) pattern += char('A' + i % 50);
    pattern += std::string(40, 'w') + "pq" + std::string(17, 't') + "r" + std::string(70, 'w');
    std::vector<uint8_t> px = Pixels(pattern);
    std::vector<uint8_t> packed = ui::PackPixels(px.data(), pattern.size());
    // Only "smaller than the raw pixels" is checked here, so the exact way the 300-pixel literal
    // stretch is split into pieces is left open.
    EXPECT_LT(packed.size(), px.size());
    std::vector<uint8_t> out;
    ASSERT_TRUE(ui::UnpackPixels(packed.data(), packed.size(), pattern.size(), out));
    EXPECT_EQ(out, px);
}

TEST(PackedPixels, DamagedDataIsRefusedWhole) {
    const std::string pattern = "abcdddddddeffg";
    std::vector<uint8_t> px = Pixels(pattern);
    const std::vector<uint8_t> good = ui::PackPixels(px.data(), pattern.size());
    struct Damage {
        const char* name;
        std::vector<uint8_t> data;
        size_t count;
    };
    // cut loses the last byte, so the final piece is missing part of a pixel; longer leaves one
    // byte that no piece reads.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const Damage damages[] = {
        {"cut inside a piece", cut, pattern.size()},
        {"a byte left over", longer, pattern.size()},
        {"more pixels than the picture has", good, pattern.size() - 1},
        {"fewer pixels than the picture has", good, pattern.size() + 1},
        {"a run past the end", {200, 1, 2, 3}, 10},
        {"a literal piece without its pixels", {5, 1, 2, 3}, 6},
        {"only a lead byte", {130}, 4},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // out starts non-empty, so a refusal is shown to empty it rather than leave earlier or
        // partly unpacked pixels.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_FALSE(ui::UnpackPixels(d.data.data(), d.data.size(), d.count, out));
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
