// DecipherText: the texts held enciphered in the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HiddenTexts.h"  // generated at build time: kHiddenTextPassphrase
#include "format/PayloadCrypto.h"
#include "system/HiddenText.h"

TEST(DecipherText, GivesTheArchiveZipPassword) {
    EXPECT_STREQ(DecipherText(kArchiveZipPasswordHex), TEST_ZIP_PASSWORD);
    // held only as upper-case hex of the enciphered bytes
    std::string hex = kArchiveZipPasswordHex;
    EXPECT_EQ(hex.find(TEST_ZIP_PASSWORD), std::string::npos);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(DecipherText, RoundTripAndSameResultTwice) {
    for (const std::string& plain : std::vector<std::string>{"x", "Hello, World", std::string(200, 'q'), std::string(400, 'z')}) {
        std::string hex = ilb::EncipherTextHex(plain, kHiddenTextPassphrase);
        ASSERT_LT(hex.size(), 1024u);
        EXPECT_EQ(std::string(DecipherText(hex.c_str())), plain);
        EXPECT_EQ(std::string(DecipherText(hex.c_str())), plain);
    }
}

TEST(DecipherText, TwoCallsShareTheOneBuffer) {
    std::string a = ilb::EncipherTextHex("first text", kHiddenTextPassphrase);
    std::string b = ilb::EncipherTextHex("second", kHiddenTextPassphrase);
    const char* p1 = DecipherText(a.c_str());
    EXPECT_STREQ(p1, "first text");
    const char* p2 = DecipherText(b.c_str());
    EXPECT_EQ(p1, p2);  // the same fixed buffer
    EXPECT_STREQ(p1, "second");  // a caller that kept the pointer sees the second text
}

TEST(DecipherText, NoErrorPath) {
    std::string hex = ilb::EncipherTextHex("spaced out", kHiddenTextPassphrase);
    // characters that are not hex digits are passed over
    std::string spaced;
    for (size_t i = 0; i < hex.size(); ++i) {
        spaced += hex[i];
        if (i % 8 == 7) spaced += " \r\n-";
    }
    EXPECT_STREQ(DecipherText(spaced.c_str()), "spaced out");
    // another pass phrase: nothing is released, the empty text
    std::string other = ilb::EncipherTextHex("secret", "SomeOtherPassPhrase");
    EXPECT_STREQ(DecipherText(other.c_str()), "");
    // garbage, the empty text, and input longer than the 1024-byte buffers
    EXPECT_STREQ(DecipherText(""), "");
    EXPECT_STREQ(DecipherText("zz"), "");
    std::string longText(5000, 'A');
    EXPECT_LT(std::strlen(DecipherText(longText.c_str())), 1024u);
    // a changed ciphertext byte: no exception, whatever bytes came out
    std::string bad = hex;
    bad[bad.size() - 3] = bad[bad.size() - 3] == '0' ? '1' : '0';
    EXPECT_NO_THROW(DecipherText(bad.c_str()));
}
