// CheckArchiveHeader on the form: codes 1-4 through CriticalError, and the
// version and date shown on Pg2.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ArchiveTestUtil.h"
#include "format/IlbFormat.h"
#include "wizard/Seams.h"
#include "wizard/TM.h"

using namespace testutil;

namespace {

// Thrown by the replaced ProcessExitSeam, so an exit requested by the check unwinds back into
// Check() instead of ending the test process; code carries the exit code that was asked for.
struct ProcessEnded {
    UINT code;
};

class HeaderCheck : public ::testing::Test {
protected:
    // Both seams are saved before they are replaced, so TearDown can put them back; every message
    // box is recorded and answered with IDOK.
    void SetUp() override {
        savedBox = MessageBoxSeam;
        savedExit = ProcessExitSeam;
        MessageBoxSeam = [this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        ProcessExitSeam = [](UINT code) { throw ProcessEnded{code}; };
        form = std::make_unique<TM>("setup.exe /i");
        form->ExeDir = dir.path();
    }
    void TearDown() override {
        // The form goes first, so anything it does while being destroyed still runs against the
        // test seams.
        form.reset();
        MessageBoxSeam = savedBox;
        ProcessExitSeam = savedExit;
    }
    // runs the check; the text of the error box, or "" when it passed
    std::string Check() {
        boxes.clear();
        try {
            // A failing check must show exactly one box and then exit with code 0; "?" keeps the
            // comparison failing visibly if no box was recorded.
            form->CheckArchiveHeader();
        } catch (const ProcessEnded& e) {
            EXPECT_EQ(e.code, 0u);
            EXPECT_EQ(boxes.size(), 1u);
            return boxes.empty() ? "?" : boxes.back();
        }
        // A passing check shows no box at all.
        EXPECT_TRUE(boxes.empty());
        return "";
    }
    // Builds the archive's start: the signature, followed by the encoded header scrambled with
    // TEST_SCRAMBLE_BYTE. Only the header bytes are scrambled, not the signature.
    static std::string Archive(uint8_t a, uint8_t b, uint8_t c, const char* date) {
        std::string v(reinterpret_cast<const char*>(ilb::kSignature), ilb::kSignatureSize);
        ilb::ArchiveHeader h;
        h.VersionMajor = a;
        h.VersionMinor = b;
        h.VersionBuild = c;
        // strnlen caps the copy at 16, so a 16-character date fills BuildDate with no terminator
        // of its own.
        std::memcpy(h.BuildDate, date, strnlen(date, 16));
        h.EntryCount = 12;
        uint8_t bytes[ilb::kHeaderSize];
        ilb::EncodeHeader(h, bytes);
        if (std::strlen(date) == 16) bytes[3 + 16] = 0;  // the 17th byte is the terminator
        ilb::ScrambleBytes(bytes, sizeof bytes, uint8_t(TEST_SCRAMBLE_BYTE));
        return v + std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
    }

    TempDir dir;
    std::unique_ptr<TM> form;
    std::vector<std::string> boxes;
    MessageBoxFn savedBox;
    ProcessExitFn savedExit;
};

} // namespace

TEST_F(HeaderCheck, MissingArchiveIsCode1) {
    EXPECT_EQ(Check(), "Critical Error :1");
    // A folder with the archive's name also gives code 1, the same as no file at all.
    CreateDirectoryA((dir / "qptinst.ilb").c_str(), nullptr);  // a folder is no archive
    EXPECT_EQ(Check(), "Critical Error :1");
}

// The 30- and 35-byte cuts keep the signature whole but still give code 4, so 4 covers a header
// that is cut short. Each flipped signature byte gives 3.
TEST_F(HeaderCheck, ShortOrWrongArchivesAreCodes2To4) {
    std::string good = Archive(2, 1, 0, "2024-05-17");
    struct Case {
        std::string bytes;
        const char* box;
    };
    std::vector<Case> cases = {
        {"", "Critical Error :2"},
        {good.substr(0, 11), "Critical Error :2"},
        {good.substr(0, 30), "Critical Error :4"},
        {good.substr(0, 35), "Critical Error :4"},
    };
    for (size_t i = 0; i < ilb::kSignatureSize; ++i) {
        std::string bad = good;
        // XOR with 0x20 changes every byte, so each signature position is tested on its own; for
        // example, 0 becomes 0x20.
        bad[i] = char(bad[i] ^ 0x20);  // the terminating zero included
        cases.push_back({bad, "Critical Error :3"});
    }
    for (const auto& c : cases) {
        // Each case rewrites the file from scratch. Deleting it afterwards only succeeds if Check
        // left no handle open.
        WriteFile(dir / "qptinst.ilb", c.bytes);
        EXPECT_EQ(Check(), c.box) << c.bytes.size() << " bytes";
        // the archive was closed: it can be replaced at once
        EXPECT_TRUE(DeleteFileA((dir / "qptinst.ilb").c_str()));
    }
}

TEST_F(HeaderCheck, ShowsVersionAndWholeSixteenCharacterDate) {
    // The three version bytes are shown joined by dots (2, 10, 15 gives "2.10.15"), and all 16
    // date characters appear with no terminator needed.
    WriteFile(dir / "qptinst.ilb", Archive(2, 10, 15, "2024-05-17 12:34"));
    ASSERT_EQ(Check(), "");
    EXPECT_EQ(form->Version->Caption(), "2.10.15");
    EXPECT_EQ(form->Label6->Caption(), "2024-05-17 12:34");
    // The decoded header stays on the form for the steps that follow.
    EXPECT_EQ(form->Header.VersionMajor, 2);
    EXPECT_EQ(form->Header.EntryCount, 12u);

    // Bytes after the header do not affect the check.
    WriteFile(dir / "qptinst.ilb", Archive(2, 1, 0, "1.1.2020") + "entries follow");
    ASSERT_EQ(Check(), "");
    EXPECT_EQ(form->Version->Caption(), "2.1.0");
    EXPECT_EQ(form->Label6->Caption(), "1.1.2020");
}
