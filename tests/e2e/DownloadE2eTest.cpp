// The codec-pack download through the real setup.exe: the wizard's own
// information address, reached through the system's proxy configuration,
// which in this test's prefix names the HTTP server of the tests on
// 127.0.0.1 (the server answers a proxy request from its own files).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>

#include "DownloadTestSupport.h"
#include "SetupDriver.h"
#include "ui/ControlIds.h"

using namespace e2e;

namespace {

const char kMarker[] = "C:\\pack-ran.txt";
// the path and query of the wizard's information address
const char kInfoPath[] = "support/klite.php";
const char kInfoRequest[] = "/support/klite.php?who=qpt2setup";
const char kPackHost[] = "http://www.corvana-audio.example";
// A stop during a silent transfer does not wait for the transfer, whose read
// would only end at setup's stall limit of 30 s: the bound lies far from
// both, measured from this process.
const double kStopBoundMs = 10000;

class DownloadE2E : public ::testing::Test {
protected:
    std::unique_ptr<dltest::TestServer> server;
    std::unique_ptr<SetupRun> run;
    long long packSize = 0;

    void SetUp() override {
        DeleteFileA(kMarker);
        std::string error;
        ASSERT_TRUE(dltest::AddTestRoot(dltest::SignedDir() + "test-root.der", &error)) << error;
        server = std::make_unique<dltest::TestServer>("C:\\dlserver\\");
        ASSERT_TRUE(server->Ready()) << server->Error();
        ASSERT_TRUE(UseProxy(server->Port()));
        packSize = dltest::FileSize(dltest::SignedDir() + "pack-signed.exe");
        ASSERT_TRUE(server->PutFile("pack/klcodec.exe", dltest::SignedDir() + "pack-signed.exe"));
        const std::string dist = WinePath(E2E_DIST_DIR) + "\\";
        run = std::make_unique<SetupRun>(dist + "setup.exe",
                                         std::vector<std::string>{dist + "UnzDll.dll",
                                                                  dist + "qptinst.ilb"});
        ASSERT_TRUE(run->Ready()) << run->Error();
    }

    void TearDown() override {
        run.reset();   // ends setup.exe if it still runs
        server.reset();
    }

    void ServeInfo(const std::string& packQuery) {
        std::string url = std::string(kPackHost) + "/pack/klcodec.exe" + packQuery;
        std::string size = std::to_string(packSize);
        ASSERT_TRUE(server->Put(kInfoPath, dltest::InfoFile(url.c_str(), "codecs.example",
                                                            "K-Lite Codec Pack 1.0", "klcodec.exe",
                                                            size.c_str())));
    }

    // "Agree", then "Next" until Pg4 with the download frame shows.
    void WalkToDownloadPage() {
        ASSERT_TRUE(run->StartAndWaitWindow("/i")) << run->Error();
        for (int i = 0; i < 4 && !run->Shown("Pg4"); ++i) {
            const std::string before = run->Page();
            ASSERT_TRUE(Click(run->Control("Btn1")));
            ASSERT_TRUE(WaitUntil(
                [&] {
                    const std::string page = run->Page();
                    return !MessageBoxes(run->Proc().Pid()).empty() ||
                           (!page.empty() && page != before && page != "Pg1" &&
                            run->Shown("Btn1"));
                },
                kWindowTimeoutMs))
                << "no next page after " << before;
            ASSERT_TRUE(MessageBoxes(run->Proc().Pid()).empty())
                << MessageBoxText(MessageBoxes(run->Proc().Pid())[0]);
        }
        ASSERT_TRUE(run->Shown("Pg4"));
        ASSERT_NE(Frame(), nullptr);
    }

    HWND Frame() const { return run->Control("DownloadFrame"); }
    // A control of the frame (its P, T3 and Info2 share IDs with Pg6's).
    HWND InFrame(const char* name) const {
        HWND f = Frame();
        return f ? FindById(f, ui::ControlIdByName(name)) : nullptr;
    }
    std::string FrameText(const char* name) const {
        HWND h = InFrame(name);
        return h ? TextOf(h) : "<no " + std::string(name) + ">";
    }
    std::string SetupFolderFile(const char* name) const { return run->Folder() + name; }
};

TEST_F(DownloadE2E, SignedInstallerIsFetchedThroughTheProxyAndStartedInTheSetupFolder) {
    ServeInfo("");
    WalkToDownloadPage();
    EXPECT_EQ(FrameText("Btn"), "Download");
    ASSERT_TRUE(Click(InFrame("Btn")));
    bool done = WaitUntil(
        [&] {
            return FrameText("Info2") == "Complete." || !MessageBoxes(run->Proc().Pid()).empty();
        },
        kWindowTimeoutMs);
    ASSERT_TRUE(MessageBoxes(run->Proc().Pid()).empty())
        << MessageBoxText(MessageBoxes(run->Proc().Pid())[0]);
    ASSERT_TRUE(done) << "Info2 \"" << FrameText("Info2") << "\"";
    EXPECT_EQ(FrameText("Info3"), "K-Lite Codec Pack 1.0");
    EXPECT_EQ(FrameText("Title2"), "host: codecs.example");
    EXPECT_FALSE(IsShown(InFrame("Btn")));
    std::string folder = run->Folder();
    folder.pop_back();
    // "Complete." shows just before the installer starts
    EXPECT_TRUE(WaitUntil([&] { return dltest::ReadFileText(kMarker) == folder; }, kExitTimeoutMs))
        << "the installer's working directory: \"" << dltest::ReadFileText(kMarker) << "\"";
    // the installer takes its name once it has ended
    EXPECT_TRUE(WaitUntil(
        [&] { return dltest::FileSize(SetupFolderFile("klcodec.exe")) == packSize; },
        kExitTimeoutMs));

    std::vector<std::string> req = server->Requests();
    ASSERT_EQ(req.size(), 2u);
    EXPECT_NE(req[0].find(std::string("\"path\": \"") + kInfoRequest + "\""), std::string::npos)
        << req[0];
    EXPECT_NE(req[0].find("\"version\": \"HTTP/1.0\""), std::string::npos) << req[0];
    EXPECT_NE(req[0].find("\"agent\": \"QPT2Setup\""), std::string::npos) << req[0];
    EXPECT_NE(req[0].find("\"referer\": \"QPT2setup\""), std::string::npos) << req[0];
    EXPECT_NE(req[1].find("\"path\": \"/pack/klcodec.exe\""), std::string::npos) << req[1];

    // "Next": the frame goes, and with it the information file
    EXPECT_TRUE(dltest::Exists(SetupFolderFile("download.tmp")));
    ASSERT_TRUE(Click(run->Control("Btn1")));
    ASSERT_TRUE(WaitUntil([&] { return run->Shown("Pg5"); }, kWindowTimeoutMs));
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_FALSE(dltest::Exists(SetupFolderFile("download.tmp")));
    EXPECT_TRUE(dltest::Exists(SetupFolderFile("klcodec.exe")));
}

TEST_F(DownloadE2E, NextDuringTheTransferDestroysTheFrameAndDeletesTheInformationFile) {
    ServeInfo("?stall=1000");   // the installer goes silent after 1000 bytes
    WalkToDownloadPage();
    ASSERT_TRUE(Click(InFrame("Btn")));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return server->CountRequests("/pack/klcodec.exe") == 1 &&
                   FrameText("Info3") == "K-Lite Codec Pack 1.0";
        },
        kWindowTimeoutMs))
        << "Info3 \"" << FrameText("Info3") << "\"";
    EXPECT_EQ(FrameText("Btn"), "Cancel");
    EXPECT_TRUE(dltest::Exists(SetupFolderFile("download.tmp")));

    double start = NowMs();
    ASSERT_TRUE(Click(run->Control("Btn1")));
    ASSERT_TRUE(WaitUntil([&] { return run->Shown("Pg5"); }, kWindowTimeoutMs));
    std::printf("Next during a silent transfer: Pg5 after %.0f ms\n", NowMs() - start);
    EXPECT_LT(NowMs() - start, kStopBoundMs);
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_FALSE(dltest::Exists(SetupFolderFile("download.tmp")));
    EXPECT_FALSE(dltest::Exists(SetupFolderFile("klcodec.exe")));
    EXPECT_FALSE(dltest::Exists(kMarker));
    EXPECT_TRUE(MessageBoxes(run->Proc().Pid()).empty());

    // the wizard goes on and ends normally while the server is still silent
    ASSERT_TRUE(Click(run->Control("Btn2")));
    DWORD code = 1;
    ASSERT_TRUE(run->Proc().WaitExit(kExitTimeoutMs, &code));
    EXPECT_EQ(code, 0u);
}

TEST_F(DownloadE2E, ClosingTheWindowDuringTheTransferEndsSetupAtOnce) {
    ServeInfo("?stall=1000");
    WalkToDownloadPage();
    ASSERT_TRUE(Click(InFrame("Btn")));
    ASSERT_TRUE(WaitUntil([&] { return server->CountRequests("/pack/klcodec.exe") == 1; },
                          kWindowTimeoutMs));
    double start = NowMs();
    ASSERT_TRUE(PressCloseBox(run->Window()));
    DWORD code = 1;
    ASSERT_TRUE(run->Proc().WaitExit(kExitTimeoutMs, &code));
    std::printf("close box during a silent transfer: ended after %.0f ms\n", NowMs() - start);
    EXPECT_LT(NowMs() - start, kStopBoundMs);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(dltest::Exists(SetupFolderFile("download.tmp")));
    EXPECT_FALSE(dltest::Exists(SetupFolderFile("klcodec.exe")));
    EXPECT_TRUE(dltest::Files(run->Folder(), "dl*.tmp").empty());
}

TEST_F(DownloadE2E, UnsignedInstallerIsRefusedWithDownloadFailed) {
    ASSERT_TRUE(server->PutFile("pack/klcodec.exe", dltest::SignedDir() + "pack-unsigned.exe"));
    packSize = dltest::FileSize(dltest::SignedDir() + "pack-unsigned.exe");
    ServeInfo("");
    WalkToDownloadPage();
    ASSERT_TRUE(Click(InFrame("Btn")));
    HWND box = WaitMessageBox(run->Proc().Pid(), kBoxTimeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), "Download failed.");
    ASSERT_TRUE(PressDialogButton(box, "OK"));
    ASSERT_TRUE(WaitUntil([&] { return FrameText("Btn") == "Download"; }, kWindowTimeoutMs));
    EXPECT_EQ(server->CountRequests("/pack/klcodec.exe"), 1);
    EXPECT_FALSE(dltest::Exists(SetupFolderFile("klcodec.exe")));
    EXPECT_FALSE(dltest::Exists(kMarker));
}

} // namespace

namespace {

// A pack with a valid signature of the trusted test root, but not the
// maker's (another publisher), or the maker's whose certificate has expired
// (without a time stamp, or stamped after the expiry): refused like an
// unsigned one, nothing started, nothing left.
class DownloadRefusedE2E : public DownloadE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(DownloadRefusedE2E, NotTheMakersValidSignatureIsRefusedWithDownloadFailed) {
    ASSERT_TRUE(server->PutFile("pack/klcodec.exe", dltest::SignedDir() + GetParam()));
    packSize = dltest::FileSize(dltest::SignedDir() + GetParam());
    ServeInfo("");
    WalkToDownloadPage();
    ASSERT_TRUE(Click(InFrame("Btn")));
    HWND box = WaitMessageBox(run->Proc().Pid(), kBoxTimeoutMs);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), "Download failed.");
    ASSERT_TRUE(PressDialogButton(box, "OK"));
    ASSERT_TRUE(WaitUntil([&] { return FrameText("Btn") == "Download"; }, kWindowTimeoutMs));
    EXPECT_EQ(server->CountRequests("/pack/klcodec.exe"), 1);
    EXPECT_FALSE(dltest::Exists(SetupFolderFile("klcodec.exe")));
    EXPECT_TRUE(dltest::Files(run->Folder(), "dl*.tmp").empty());
    EXPECT_FALSE(dltest::Exists(kMarker));
}

INSTANTIATE_TEST_SUITE_P(Packs, DownloadRefusedE2E,
                         ::testing::Values("pack-otherpublisher.exe", "pack-expired.exe",
                                           "pack-stamped-late.exe"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             n = n.substr(5, n.size() - 9);   // "pack-" ... ".exe"
                             n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
                             return n;
                         });

// The maker's pack signed while its certificate was valid, with a time stamp
// from then, still installs after the certificate has expired.
TEST_F(DownloadE2E, ExpiredButTimeStampedPackIsStarted) {
    ASSERT_TRUE(server->PutFile("pack/klcodec.exe", dltest::SignedDir() + "pack-expired-stamped.exe"));
    packSize = dltest::FileSize(dltest::SignedDir() + "pack-expired-stamped.exe");
    ServeInfo("");
    WalkToDownloadPage();
    ASSERT_TRUE(Click(InFrame("Btn")));
    std::string folder = run->Folder();
    folder.pop_back();
    EXPECT_TRUE(WaitUntil([&] { return dltest::ReadFileText(kMarker) == folder; }, kExitTimeoutMs))
        << "the installer did not run";
    EXPECT_TRUE(MessageBoxes(run->Proc().Pid()).empty());
    // the installer takes its name once it has ended
    EXPECT_TRUE(WaitUntil(
        [&] { return dltest::FileSize(SetupFolderFile("klcodec.exe")) == packSize; },
        kExitTimeoutMs));
}

} // namespace
