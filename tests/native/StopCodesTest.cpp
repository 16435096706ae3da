// The stop codes and the product's tables: every code the program raises
// has one number and a text, and every table that names a code names one
// of them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "product/Names.h"
#include "product/StopCodes.h"
#include "uninstall/Guard.h"

namespace {

using product::Code;

bool Listed(Code code) {
    for (const product::TCodeText& row : product::kStopCodes)
        if (row.code == code) return true;
    return false;
}

TEST(StopCodes, EveryNumberOnceWithAText) {
    std::set<int> numbers;
    for (const product::TCodeText& row : product::kStopCodes) {
        const int n = static_cast<int>(row.code);
        SCOPED_TRACE(n);
        EXPECT_TRUE(numbers.insert(n).second) << "listed twice";
        ASSERT_NE(row.text, nullptr);
        EXPECT_FALSE(std::string(row.text).empty());
        EXPECT_STREQ(product::CodeText(row.code), row.text);
    }
    // the numbers the design gives out, by the step that raises them: the
    // header check, the copy step, the directory tree, the uninstall entry
    // and the group, the uninstall, the configuration step
    std::set<int> expected;
    for (int n = 1; n <= 28; ++n) expected.insert(n);
    for (int n = 30; n <= 35; ++n) expected.insert(n);
    expected.insert(39);
    for (int n = 41; n <= 52; ++n) expected.insert(n);
    EXPECT_EQ(numbers, expected);
}

TEST(StopCodes, OkAndUnnumberedAreNoStops) {
    EXPECT_FALSE(Listed(Code::Ok));
    EXPECT_FALSE(Listed(Code::Unnumbered));
    EXPECT_STREQ(product::CodeText(Code::Ok), "done");
    EXPECT_STREQ(product::CodeText(Code::Unnumbered), "registry value cannot be written");
    EXPECT_STREQ(product::CodeText(static_cast<Code>(29)), "unknown");
}

TEST(StopCodes, EveryTableNamesAListedCode) {
    for (const product::TTreeFolder& row : product::kDirectoryTree)
        EXPECT_TRUE(Listed(row.code)) << row.relative;
    for (const product::TComponent& c : product::kComponents)
        EXPECT_TRUE(Listed(c.InstallErrorCode)) << c.File;
    for (const uninstall::ProtectedFolder& p : uninstall::kProtectedFolders)
        EXPECT_TRUE(Listed(p.Code)) << p.Name;
}

TEST(Status, DescribeNamesCodeTextPathAndDetail) {
    const struct {
        product::TStatus status;
        const char* text;
    } cases[] = {
        {product::TStatus(), "0 (done)"},
        {product::TStatus::Fail(Code::DigestDiffers, "C:\\x\\0001a.txt", "detail"),
         "14 (MD5 digest of the extracted file differs): C:\\x\\0001a.txt: detail"},
        {product::TStatus::Fail(Code::LocationIsWindows, "C:\\Windows"),
         "33 (the Windows folder): C:\\Windows"},
        {product::TStatus::Fail(Code::Unnumbered, "", "why"),
         "-1 (registry value cannot be written): why"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(product::Describe(c.status), c.text);
        EXPECT_EQ(c.status.Ok(), c.status.code == Code::Ok);
    }
    EXPECT_EQ(product::TStatus::Fail(Code::TreePresets, "p").Number(), 52);
}

// The uninstall entry's value names, in writing order, each once.
TEST(Names, TwelveUninstallValuesEachOnce) {
    std::set<std::string> names(product::kUninstallValues.begin(),
                                product::kUninstallValues.end());
    EXPECT_EQ(names.size(), 12u);
    EXPECT_STREQ(product::kUninstallValues.front(), "InstallLocation");
    EXPECT_STREQ(product::kUninstallValues.back(), "InstallDate");
}

} // namespace
