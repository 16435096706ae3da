// The configuration file: the ten values, and writing them into a file that
// holds other sections, keys, comments and an old value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SystemTestSupport.h"
#include "install/Configuration.h"

using namespace testsupport;

namespace {

// Both folders end in a backslash; the expected values below are these strings with names
// appended.
const char kDocs[] = "C:\\users\\Public\\Documents\\Norvex2\\";
const char kAppData[] = "C:\\ProgramData\\Norvex2\\";

// The order of the ten values and the exact text of each are fixed. Dir1 is the documents folder
// with its backslash, while Dir2 has no trailing backslash.
TEST(ConfigurationValues, TenKeysInOrder) {
    std::vector<install::TConfigValue> v = install::ConfigurationValues(kDocs, kAppData);
    const std::vector<std::vector<std::string>> expected = {
        {"Locations", "cache", "C:\\users\\Public\\Documents\\Norvex2\\cache\\"},
        {"Locations", "temp", "C:\\users\\Public\\Documents\\Norvex2\\temp\\"},
        {"Locations", "prj", "C:\\users\\Public\\Documents\\Norvex2\\Projects\\"},
        {"Locations", "lib", "C:\\users\\Public\\Documents\\Norvex2\\Library\\"},
        {"Locations", "bbo", "C:\\ProgramData\\Norvex2\\bbobjects.bblib"},
        {"Locations", "lrl", "C:\\ProgramData\\Norvex2\\lrtemplates.lrtlib"},
        {"Locations", "sfc", "C:\\ProgramData\\Norvex2\\fontcache.sfif"},
        {"Favorites", "Dir1", "C:\\users\\Public\\Documents\\Norvex2\\"},
        {"Favorites", "Dir2", "C:\\users\\Public\\Documents\\Norvex2\\Library"},
        {"Options", "RunOnce", "1"},
    };
    ASSERT_EQ(v.size(), expected.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].Section, expected[i][0]) << i;
        EXPECT_EQ(v[i].Key, expected[i][1]) << i;
        EXPECT_EQ(v[i].Value, expected[i][2]) << i;
    }
}

std::string Profile(const std::string& file, const char* section, const char* key) {
    char buf[1024] = {};
    GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, file.c_str());
    return buf;
}

// lines of a text, without line ends
std::vector<std::string> Lines(const std::string& text) {
    // Both LF and CRLF ends are handled. A final line without an end is kept, but a trailing line
    // end adds no empty last line: "a\r\nb" and "a\r\nb\r\n" both give {"a","b"}. Blank lines in
    // the middle become empty strings.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST(WriteConfiguration, KeepsEverythingElseAndReplacesAnOldValue) {
    std::string appData = FreshFolder("cfg");
    ASSERT_FALSE(appData.empty());
    const std::string file = appData + "Norvex2.cfg";
    const std::string original =
        "; settings of the application\r\n"
        "[General]\r\n"
        "Name=Corvana II sample\r\n"
        "Volume=80\r\n"
        "\r\n"
        "[Locations]\r\n"
        "cache=D:\\old\\cache\\\r\n"
        "skins=C:\\skins\\\r\n"
        "\r\n"
        "[Plugins]\r\n"
        "; keep me\r\n"
        "Count=3\r\n";
    ASSERT_TRUE(WriteText(file, original));

    // The configuration file is found in the application data folder, and the documents folder
    // supplies the values.
    product::TStatus r = install::WriteConfiguration(appData, kDocs);
    ASSERT_TRUE(r.Ok()) << product::Describe(r);

    // The values are rebuilt from the same folders, so each key must read back exactly as
    // ConfigurationValues gives it.
    for (const install::TConfigValue& v : install::ConfigurationValues(kDocs, appData))
        EXPECT_EQ(Profile(file, v.Section.c_str(), v.Key.c_str()), v.Value) << v.Key;
    EXPECT_EQ(Profile(file, "Favorites", "Dir1").back(), '\\');
    EXPECT_NE(Profile(file, "Favorites", "Dir2").back(), '\\');
    EXPECT_EQ(Profile(file, "General", "Name"), "Corvana II sample");
    EXPECT_EQ(Profile(file, "General", "Volume"), "80");
    EXPECT_EQ(Profile(file, "Locations", "skins"), "C:\\skins\\");
    EXPECT_EQ(Profile(file, "Plugins", "Count"), "3");

    // every line of the old file except the old cache value is still there,
    // in its order; the old value is gone, and the new one appears once
    std::string text = ReadText(file);
    std::vector<std::string> after = Lines(text);
    // Each old line must be found at or after the previous match, so the old order is kept while
    // new lines may be placed between them. Blank lines are not required to survive.
    size_t at = 0;
    for (const std::string& line : Lines(original)) {
        if (line == "cache=D:\\old\\cache\\" || line.empty())
            continue;
        size_t i = at;
        while (i < after.size() && after[i] != line)
            ++i;
        ASSERT_LT(i, after.size()) << "lost or moved: " << line << "\n" << text;
        at = i + 1;
    }
    // The old path is gone, and "cache=" occurs once in the whole text, so the key was replaced
    // rather than added a second time.
    EXPECT_EQ(text.find("D:\\old\\cache"), std::string::npos) << text;
    size_t first = text.find("cache=");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("cache=", first + 1), std::string::npos) << text;
}

TEST(WriteConfiguration, MissingFileIsNotCreated) {
    std::string appData = FreshFolder("cfgmissing");
    product::TStatus r = install::WriteConfiguration(appData, kDocs);
    // Status 39 carries the expected file path, and WriteConfiguration does not create the file.
    EXPECT_EQ(r.Number(), 39);
    EXPECT_EQ(r.path, appData + "Norvex2.cfg");
    EXPECT_FALSE(Exists(appData + "Norvex2.cfg"));
    // a folder of that name is no configuration file either
    ASSERT_TRUE(CreateDirectoryA((appData + "Norvex2.cfg").c_str(), nullptr));
    EXPECT_EQ(install::WriteConfiguration(appData, kDocs).Number(), 39);
}

TEST(WriteConfiguration, LockedFileIsAFailedWrite) {
    std::string appData = FreshFolder("cfglocked");
    const std::string file = appData + "Norvex2.cfg";
    ASSERT_TRUE(WriteText(file, "[General]\r\nName=x\r\n"));
    // held open by someone else, sharing nothing
    HANDLE lock = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    product::TStatus r = install::WriteConfiguration(appData, kDocs);
    CloseHandle(lock);
    EXPECT_EQ(r.Number(), 39);
    EXPECT_EQ(r.path, file);
    // rfind at position 0 tests that the detail starts with this text, so the first key written is
    // the one reported as failing.
    EXPECT_EQ(r.detail.rfind("[Locations] cache not written: error ", 0), 0u) << r.detail;
    // The file is byte-for-byte unchanged, so nothing was written before the failure.
    EXPECT_EQ(ReadText(file), "[General]\r\nName=x\r\n");
}

} // namespace
