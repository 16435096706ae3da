// Stored names are Windows-1252 in the archive: the builder converts the
// manifest's UTF-8 names to it and refuses a character code page 1252 does
// not have, and ilbtool shows the stored bytes as UTF-8 again.
#include <gtest/gtest.h>

#include <string>

#include "format/IlbFormat.h"

namespace {

struct Case {
    const char* text;       // UTF-8
    const char* stored;     // the bytes expected, or null: refused
    const char* offending;  // the character named when refused
};

TEST(StoredNameText, Utf8ToWindows1252AndBack) {
    const Case cases[] = {
        {"0001readme.txt", "0001readme.txt", ""},
        {"0001Gr\xC3\xBC\xC3\x9F" "e.txt", "0001Gr\xFC\xDF" "e.txt", ""},           // Grüße
        {"0001\xC3\x89t\xC3\xA9.txt", "0001\xC9t\xE9.txt", ""},                   // Été
        {"0001\xE2\x82\xAC" "5.txt", "0001\x80" "5.txt", ""},                     // € (0x80)
        {"0001\xC5\x92uvre.txt", "0001\x8Cuvre.txt", ""},                          // Œ (0x8C)
        {"0001\xCE\xA9mega.txt", nullptr, "\xCE\xA9"},                             // Ω
        {"0001\xE2\x9C\x93.txt", nullptr, "\xE2\x9C\x93"},                         // ✓
        {"0001\xF0\x9F\x8E\xB5.txt", nullptr, "\xF0\x9F\x8E\xB5"},                 // 🎵
        {"0001\xC2\x81x.txt", nullptr, "\xC2\x81"},                                // U+0081: no 1252 byte
        {"0001\xFC" "x.txt", nullptr, "invalid UTF-8"},                            // a 1252 byte as it is
        {"0001\xC3", nullptr, "invalid UTF-8"},                                    // cut short
        {"0001\xC0\xAF.txt", nullptr, "invalid UTF-8"},                            // overlong
    };
    for (const Case& c : cases) {
        std::string bytes, bad;
        bool ok = ilb::StoredNameFromText(c.text, bytes, bad);
        EXPECT_EQ(ok, c.stored != nullptr) << c.text;
        if (c.stored) {
            EXPECT_EQ(bytes, c.stored) << c.text;
            EXPECT_EQ(ilb::StoredNameAsText(bytes), c.text) << c.text;
        } else {
            EXPECT_EQ(bad, c.offending) << c.text;
        }
    }
}

TEST(StoredNameText, EveryByteOfCodePage1252RoundTrips) {
    int defined = 0;
    for (int b = 0x20; b <= 0xFF; ++b) {
        std::string one(1, char(b)), text = ilb::StoredNameAsText(one), back, bad;
        if (text == "\xEF\xBF\xBD") continue;   // 81 8D 8F 90 9D: not defined in 1252
        ++defined;
        EXPECT_TRUE(ilb::StoredNameFromText(text, back, bad)) << b;
        EXPECT_EQ(back, one) << b;
    }
    EXPECT_EQ(defined, 0xFF - 0x20 + 1 - 5);
}

} // namespace
