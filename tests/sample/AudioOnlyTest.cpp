// audioonly.dll's MP3ToWAV on the sample's two demo songs and on inputs it
// must refuse, through the system's MP3 decoder of the prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "SampleTestSupport.h"

using namespace sampletest;

namespace {

using Mp3ToWav = void(__stdcall*)(HWND, const char*, const char*, unsigned char*);

// Loads audioonly.dll from FilesDir and resolves MP3ToWAV for each test, then gives the test a
// fresh folder. A failed ASSERT in SetUp stops the test before its body runs.
class SampleAudioOnly : public testing::Test {
protected:
    void SetUp() override {
        dll_ = LoadLibraryA((FilesDir() + "audioonly.dll").c_str());
        ASSERT_NE(dll_, nullptr) << "audioonly.dll does not load, error " << GetLastError();
        convert_ = reinterpret_cast<Mp3ToWav>(GetProcAddress(dll_, "MP3ToWAV"));
        ASSERT_NE(convert_, nullptr) << "no export MP3ToWAV";
        folder_ = FreshFolder("audio");
        ASSERT_FALSE(folder_.empty());
    }
    // TearDown also runs after a failed SetUp, so it frees the library only if it was loaded.
    void TearDown() override {
        if (dll_)
            FreeLibrary(dll_);
    }

    // The result flag, which starts at a value the routine never sets.
    int Convert(const std::string& source, const std::string& target) {
        // The flag starts at 7 so the value returned proves the routine wrote it: the tests expect
        // 1 on success and 0 on refusal.
        unsigned char flag = 7;
        convert_(nullptr, source.c_str(), target.c_str(), &flag);
        return flag;
    }

    HMODULE dll_ = nullptr;
    Mp3ToWav convert_ = nullptr;
    std::string folder_;
};

// Reads a little-endian 32-bit field, as RIFF headers store them; bytes 10 00 00 00 give 16. The
// caller must have at least four bytes from at.
std::uint32_t U32(const std::string& d, size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3])) << 24;
}
// Reads a little-endian 16-bit field; the caller must have two bytes from at.
std::uint16_t U16(const std::string& d, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) |
                                      static_cast<unsigned char>(d[at + 1]) << 8);
}

struct Song {
    const char* File;
    double Seconds;  // length of the tune the song was made from
};

// Lets gtest print a song by its file name in failure messages.
void PrintTo(const Song& song, std::ostream* os) { *os << song.File; }

class SampleAudioOnlySong : public SampleAudioOnly, public testing::WithParamInterface<Song> {};

// Test names may hold only letters, digits and underscores, so "THE LION.MP3" becomes
// "THE_LION_MP3".
std::string SongName(const testing::TestParamInfo<Song>& info) {
    std::string n = info.param.File;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

}  // namespace

TEST_P(SampleAudioOnlySong, GivesAPcmWaveOfTheSongsLength) {
    const std::string source = folder_ + GetParam().File, target = folder_ + "song.wav";
    // The song is copied into the fresh folder, so the final listing can tell whether the
    // conversion left anything beside it.
    ASSERT_TRUE(CopyFileA((FilesDir() + GetParam().File).c_str(), source.c_str(), FALSE));
    ASSERT_EQ(Convert(source, target), 1);

    const std::string wav = ReadAll(target);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size counts every byte after the first 8.
    EXPECT_EQ(U32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(wav, 16), 16u);
    EXPECT_EQ(U16(wav, 20), 1u) << "not PCM";
    EXPECT_EQ(U16(wav, 22), 2u) << "channels";
    EXPECT_EQ(U32(wav, 24), 44100u) << "rate";
    // The byte rate is 44100 samples × 2 channels × 2 bytes = 176400, the block is 4 bytes, and a
    // sample is 16 bits.
    EXPECT_EQ(U32(wav, 28), 44100u * 4);
    EXPECT_EQ(U16(wav, 32), 4u);
    EXPECT_EQ(U16(wav, 34), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    const std::uint32_t data = U32(wav, 40);
    EXPECT_EQ(data, wav.size() - 44);
    // Length in seconds is data bytes / 176400; a 3-second tune is about 529200 bytes. The
    // tolerance is 5% of the expected length, 0.15 s for 3 s.
    const double seconds = data / (44100.0 * 4);
    EXPECT_NEAR(seconds, GetParam().Seconds, GetParam().Seconds * 0.05);
    // sound, not silence: some sample reaches a tenth of full scale
    int loudest = 0;
    // Reads signed 16-bit samples from byte 44; the bound skips a lone odd byte at the end. 3276
    // is a tenth of 32767.
    for (size_t at = 44; at + 1 < wav.size(); at += 2)
        loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(U16(wav, at)))));
    EXPECT_GT(loudest, 3276);
    // only the source and the result: no temporary file is left
    EXPECT_EQ(ListFolder(folder_), std::string(GetParam().File) + " song.wav");
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleAudioOnlySong,
                         testing::Values(Song{"THE LION.MP3", 3.0}, Song{"petshopboys.mp3", 4.0}), SongName);

TEST_F(SampleAudioOnly, ReplacesAnExistingTarget) {
    const std::string source = folder_ + "petshopboys.mp3", target = folder_ + "petshopboys.wav";
    ASSERT_TRUE(CopyFileA((FilesDir() + "petshopboys.mp3").c_str(), source.c_str(), FALSE));
    // A target with other content shows the old file is replaced, not appended to; the RIFF start
    // and the listing check this.
    ASSERT_TRUE(WriteAll(target, "an old file"));
    ASSERT_EQ(Convert(source, target), 1);
    EXPECT_EQ(ReadAll(target).substr(0, 4), "RIFF");
    EXPECT_EQ(ListFolder(folder_), "petshopboys.mp3 petshopboys.wav");
}

// Each refused input sets the flag to 0 and leaves the folder as it was: no
// target, no temporary file, an existing target unchanged.
TEST_F(SampleAudioOnly, RefusesBadInputAndLeavesNothing) {
    const std::string song = folder_ + "song.mp3";
    ASSERT_TRUE(CopyFileA((FilesDir() + "THE LION.MP3").c_str(), song.c_str(), FALSE));
    const std::string text = folder_ + "notes.mp3";
    ASSERT_TRUE(WriteAll(text, ReadAll(FilesDir() + "readme.txt")));
    const std::string empty = folder_ + "empty.mp3";
    ASSERT_TRUE(WriteAll(empty, ""));
    // a song cut inside its first frame: a frame header but no audio
    const std::string cut = folder_ + "cut.mp3";
    // 300 bytes of the song keep its first frame header but not the audio after it.
    ASSERT_TRUE(WriteAll(cut, ReadAll(song).substr(0, 300)));
    const std::string sub = folder_ + "sub\\";
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    const std::string kept = folder_ + "kept.wav";
    ASSERT_TRUE(WriteAll(kept, "keep me"));
    // The listing is taken after every input exists, so each case must leave exactly this listing.
    const std::string before = ListFolder(folder_);

    struct Case {
        const char* What;
        std::string Source, Target;
    } cases[] = {
        {"missing source", folder_ + "missing.mp3", folder_ + "out.wav"},
        {"text file", text, folder_ + "out.wav"},
        {"empty file", empty, folder_ + "out.wav"},
        {"cut file", cut, folder_ + "out.wav"},
        {"source is a folder", sub, folder_ + "out.wav"},
        {"target folder missing", song, folder_ + "nowhere\\out.wav"},
        {"target is a folder", song, sub},
        {"not MP3, existing target", text, kept},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Convert(c.Source, c.Target), 0) << c.What;
        EXPECT_EQ(ListFolder(folder_), before) << c.What;
        // sub serves as both a source and a target, so nothing may appear inside it either.
        EXPECT_EQ(ListFolder(sub), "") << c.What;
    }
    // The last case's existing target keeps its old content.
    EXPECT_EQ(ReadAll(kept), "keep me");
}

TEST_F(SampleAudioOnly, NullArgumentsGiveZero) {
    unsigned char flag = 7;
    convert_(nullptr, nullptr, (folder_ + "out.wav").c_str(), &flag);
    EXPECT_EQ(flag, 0);
    flag = 7;
    convert_(nullptr, (FilesDir() + "THE LION.MP3").c_str(), nullptr, &flag);
    EXPECT_EQ(flag, 0);
    // With a null flag pointer the conversion still runs and writes out.wav.
    convert_(nullptr, (FilesDir() + "THE LION.MP3").c_str(), (folder_ + "out.wav").c_str(), nullptr);
    // Only out.wav appears, because the two calls with a null source or target created nothing.
    EXPECT_EQ(ListFolder(folder_), "out.wav") << "the flag is optional, the conversion is not";
}
