// The archive's stored names (Windows-1252) as ANSI names of systems with
// other code pages: the same letters where the code page has them, refused
// where it has not (no look-alike, no question mark).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "system/ArchiveNames.h"

namespace {

struct Case {
    UINT codePage;
    const char* stored;   // Windows-1252
    const char* ansi;     // in codePage, or null: refused
};

TEST(ArchiveNames, SameLettersInTheSystemsCodePageOrRefused) {
    const Case cases[] = {
        {1252, "0001Gr\xFC\xDF" "e.txt", "0001Gr\xFC\xDF" "e.txt"},
        {1252, "0001\x81.txt", "0001\x81.txt"},   // as it is, where 1252 is the system's
        {1250, "0001Gr\xFC\xDF" "e.txt", "0001Gr\xFC\xDF" "e.txt"},   // ü and ß: the same bytes
        {1250, "0001\xC6r\xF8.txt", nullptr},     // Æ and ø: not Central European
        {1250, "0001\x8A" "ablona.txt", "0001\x8A" "ablona.txt"},   // Š
        {1251, "0001Gr\xFC\xDF" "e.txt", nullptr},
        {1251, "0001\x80" "5.txt", "0001\x88" "5.txt"},   // € moves from 80 to 88
        {1251, "0001plain.txt", "0001plain.txt"},
        {1253, "0001caf\xE9.txt", nullptr},       // é: not Greek
        {932, "0001Gr\xFC\xDF" "e.txt", nullptr},  // no best fit "u" for ü
        {CP_UTF8, "0001Gr\xFC\xDF" "e.txt", "0001Gr\xC3\xBC\xC3\x9F" "e.txt"},
    };
    for (const Case& c : cases) {
        std::string ansi;
        bool ok = sys::ArchiveNameAsAnsi(c.stored, ansi, c.codePage);
        EXPECT_EQ(ok, c.ansi != nullptr) << c.codePage << " " << c.stored;
        if (c.ansi) {
            EXPECT_EQ(ansi, c.ansi) << c.codePage;
        }
    }
}

TEST(ArchiveNames, ThisSystemsCodePageIsTheDefault) {
    std::string a, b;
    EXPECT_EQ(sys::ArchiveNameAsAnsi("0001Gr\xFC\xDF" "e.txt", a),
              sys::ArchiveNameAsAnsi("0001Gr\xFC\xDF" "e.txt", b, GetACP()));
    EXPECT_EQ(a, b);
}

} // namespace
