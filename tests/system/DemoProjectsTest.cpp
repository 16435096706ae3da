// The demo projects over the stand-in conversion library: the files that
// stay and go, and the three failures, each with the MP3 files kept.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SystemTestSupport.h"
#include "install/DemoProjects.h"

using namespace testsupport;

namespace {

// One renaming case: name becomes the test's suffix, and result is what ChangeFileExt must return
// for path and ext.
struct ExtCase {
    const char* name;
    const char* path;
    const char* ext;
    const char* result;
};
// Gives gtest a readable parameter in failure messages, e.g. "C:\p\x.tar.mp3 -> .wav".
void PrintTo(const ExtCase& c, std::ostream* os) { *os << c.path << " -> " << c.ext; }
class FileExt : public ::testing::TestWithParam<ExtCase> {};
TEST_P(FileExt, Replaced) {
    EXPECT_EQ(install::ChangeFileExt(GetParam().path, GetParam().ext), GetParam().result);
}
// Only the text after the file name's last dot is replaced, with the case of ext kept as given; a
// dot in a folder name does not count, so "C:\a.b\song" gains ".wav".
INSTANTIATE_TEST_SUITE_P(
    Names, FileExt,
    ::testing::Values(
        ExtCase{"UpperCase", "C:\\p\\demo1\\THE LION.MP3", ".WAV", "C:\\p\\demo1\\THE LION.WAV"},
        ExtCase{"LowerCase", "C:\\p\\demo5\\petshopboys.mp3", ".wav",
                "C:\\p\\demo5\\petshopboys.wav"},
        ExtCase{"DotOnlyInFolder", "C:\\a.b\\song", ".wav", "C:\\a.b\\song.wav"},
        ExtCase{"TwoDots", "C:\\p\\x.tar.mp3", ".wav", "C:\\p\\x.tar.wav"}),
    [](const ::testing::TestParamInfo<ExtCase>& i) { return std::string(i.param.name); });

// An application folder with a conversion library and a projects folder as
// the copy step leaves it.
class Demo : public ::testing::Test {
protected:
    std::string app, prj;
    // Each file is written with its own relative path as content, so a later read shows which file
    // ended up at a name.
    void SetUp() override {
        app = FreshFolder("app");
        prj = FreshFolder("prj");
        ASSERT_FALSE(app.empty());
        ASSERT_FALSE(prj.empty());
        for (const char* d : {"demo1", "demo2", "demo5"})
            ASSERT_TRUE(CreateDirectoryA((prj + d).c_str(), nullptr));
        for (const char* f : {"demo1\\THE LION.MP3", "demo2\\THE LION.MP3", "demo1\\demo1.qptp",
                              "demo1\\demo2.qptp", "demo2\\demo1.qptp", "demo2\\demo2.qptp",
                              "demo5\\petshopboys.mp3", "demo5\\demo5.qptp"})
            ASSERT_TRUE(WriteText(prj + f, f));
    }
    // Copies the chosen variant's audioonly.dll from the test files into the application folder;
    // without a call the folder has no library.
    void Library(const char* variant) {
        ASSERT_TRUE(Copy(Fixture(variant, "audioonly.dll"), app + "audioonly.dll"));
    }
    // The files a successful run removes are still there and demo1's song was never copied to
    // demo2.
    void ExpectUntouched() {
        for (const char* f : {"demo1\\THE LION.MP3", "demo2\\THE LION.MP3", "demo1\\demo2.qptp",
                              "demo2\\demo1.qptp", "demo5\\petshopboys.mp3"})
            EXPECT_TRUE(Exists(prj + f)) << f;
        EXPECT_FALSE(Exists(prj + "demo2\\THE LION.WAV"));
    }
};

TEST_F(Demo, ConvertsCopiesAndClearsUp) {
    Library("audio");
    // an old song in demo2 is replaced
    ASSERT_TRUE(WriteText(prj + "demo2\\THE LION.WAV", "old"));
    // A made-up window handle: the converted text ends in "owner=1234", showing the owner reaches
    // the conversion call.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    product::TStatus s = install::PrepareDemoProjects(app, prj, owner);
    ASSERT_TRUE(s.Ok()) << product::Describe(s);

    // demo2 expects demo1's converted text, not a conversion of its own MP3: demo1's WAV is copied
    // over demo2's old "old".
    const std::string song1 = "converted " + prj + "demo1\\THE LION.MP3 owner=1234";
    EXPECT_EQ(ReadText(prj + "demo1\\THE LION.WAV"), song1);
    EXPECT_EQ(ReadText(prj + "demo2\\THE LION.WAV"), song1);
    EXPECT_EQ(ReadText(prj + "demo5\\petshopboys.wav"),
              "converted " + prj + "demo5\\petshopboys.mp3 owner=1234");
    // Both MP3s and the project files that sit in the other demo's folder go; each demo keeps its
    // own project.
    for (const char* gone : {"demo1\\THE LION.MP3", "demo2\\THE LION.MP3", "demo1\\demo2.qptp",
                             "demo2\\demo1.qptp", "demo5\\petshopboys.mp3"})
        EXPECT_FALSE(Exists(prj + gone)) << gone;
    for (const char* kept : {"demo1\\demo1.qptp", "demo2\\demo2.qptp", "demo5\\demo5.qptp"})
        EXPECT_TRUE(Exists(prj + kept)) << kept;
    EXPECT_FALSE(Loaded(app + "audioonly.dll"));
}

// With demo2's MP3 and the two crossed projects already deleted, the run still succeeds and still
// copies demo1's WAV to demo2.
TEST_F(Demo, StrayFilesAlreadyGoneAreNoError) {
    Library("audio");
    for (const char* f : {"demo2\\THE LION.MP3", "demo1\\demo2.qptp", "demo2\\demo1.qptp"})
        ASSERT_TRUE(DeleteFileA((prj + f).c_str()));
    EXPECT_TRUE(install::PrepareDemoProjects(app, prj, nullptr).Ok());
    EXPECT_TRUE(Exists(prj + "demo2\\THE LION.WAV"));
}

// Without a library the status is 43 and names the missing DLL.
TEST_F(Demo, NoLibraryIs43) {
    product::TStatus s = install::PrepareDemoProjects(app, prj, nullptr);
    EXPECT_EQ(s.Number(), 43);
    EXPECT_EQ(s.path, app + "audioonly.dll");
    ExpectUntouched();
}

// A library without the expected export gives 44, and it is unloaded again.
TEST_F(Demo, NoExportIs44AndUnloads) {
    Library("audio-noexport");
    product::TStatus s = install::PrepareDemoProjects(app, prj, nullptr);
    EXPECT_EQ(s.Number(), 44);
    EXPECT_EQ(s.path, app + "audioonly.dll");
    EXPECT_FALSE(Loaded(app + "audioonly.dll"));
    ExpectUntouched();
}

// The second conversion fails on the deleted demo5 MP3 with 45; demo1's MP3 and the crossed
// project stay and nothing is copied to demo2.
TEST_F(Demo, FailedSecondConversionIs45) {
    Library("audio");
    ASSERT_TRUE(DeleteFileA((prj + "demo5\\petshopboys.mp3").c_str()));
    product::TStatus s = install::PrepareDemoProjects(app, prj, nullptr);
    EXPECT_EQ(s.Number(), 45);
    EXPECT_EQ(s.path, prj + "demo5\\petshopboys.mp3");
    EXPECT_FALSE(Loaded(app + "audioonly.dll"));
    EXPECT_TRUE(Exists(prj + "demo1\\THE LION.MP3"));
    EXPECT_TRUE(Exists(prj + "demo1\\demo2.qptp"));
    EXPECT_FALSE(Exists(prj + "demo2\\THE LION.WAV"));
}

// demo1's MP3 is missing, so its conversion yields no WAV, yet the status is Ok because demo5's
// later conversion sets the single flag.
TEST_F(Demo, OneFlagForBothCallsTheSecondDecides) {
    // the first song missing, the second converted: the flag reads success
    Library("audio");
    ASSERT_TRUE(DeleteFileA((prj + "demo1\\THE LION.MP3").c_str()));
    EXPECT_TRUE(install::PrepareDemoProjects(app, prj, nullptr).Ok());
    EXPECT_TRUE(Exists(prj + "demo5\\petshopboys.wav"));
    EXPECT_FALSE(Exists(prj + "demo1\\THE LION.WAV"));
}

} // namespace
