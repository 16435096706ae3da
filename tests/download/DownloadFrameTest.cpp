// The download frame in-process, on a small host window, against the HTTP
// server of the tests on 127.0.0.1. Error boxes are recorded instead of shown.
#include <gtest/gtest.h>

#include <memory>

#include "DownloadTestSupport.h"
#include "download/TDownload.h"
#include "ui/ControlIds.h"

using namespace dl;

namespace {

using dltest::InfoFile;

// Setup folder the frame downloads into; the installer is also started there as its working
// directory.
const char kFolder[] = "C:\\setupdir\\";
// The test installers write their working directory into this file, so its presence shows that an
// installer ran.
const char kMarker[] = "C:\\pack-ran.txt";
const DWORD kWaitMs = 20000;

// A 417 by 225 host panel with a 401 by 209 panel at (8, 8) inside it, which becomes the frame's
// parent.
const ui::ControlDesc kHost[] = {
    {ui::Kind::Panel, "Host", "", 0, 0, 417, 225, "Host", 0, 0, RGB(255, 255, 255), nullptr},
    {ui::Kind::Panel, "Pg4Panel", "Host", 8, 8, 401, 209, "", 0, 0, RGB(255, 255, 255), nullptr},
};

// Each test gets a fresh host, frame and server, a signed pack.exe on the server, and the frame
// pointed at info.ini in kFolder.
class DownloadFrame : public ::testing::Test {
protected:
    std::unique_ptr<ui::TForm> host;
    std::unique_ptr<TDownload> frame;
    std::unique_ptr<dltest::TestServer> server;
    // Texts of the error boxes the frame asked to show, in order.
    std::vector<std::string> boxes;
    // Size of the file served as pack.exe; tests that serve another file set it again so
    // GoodInfo's size matches.
    long long packSize = 0;

    void SetUp() override {
        ASSERT_TRUE(dltest::MakeDirs(kFolder));
        // A marker left by an earlier test would otherwise look like an installer started by this
        // one.
        DeleteFileA(kMarker);
        std::string error;
        // Without the test root the signed installers fail their chain check.
        ASSERT_TRUE(dltest::AddTestRoot(dltest::SignedDir() + "test-root.der", &error)) << error;
        server = std::make_unique<dltest::TestServer>("C:\\dlserver\\");
        ASSERT_TRUE(server->Ready()) << server->Error();
        packSize = dltest::FileSize(dltest::SignedDir() + "pack-signed.exe");
        ASSERT_GT(packSize, 0);
        ASSERT_TRUE(server->PutFile("pack.exe", dltest::SignedDir() + "pack-signed.exe"));

        host = ui::BuildForm(kHost, 2);
        host->CreateHandle();
        ASSERT_NE(host->Handle(), nullptr);
        frame = std::make_unique<TDownload>(host.get());
        frame->SetParent(host->Find("Pg4Panel"));
        // Boxes are recorded instead of shown and always answered with IDOK, so no test blocks on
        // a dialog.
        frame->ShowBox = [this](HWND, const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        frame->Title->SetCaption("Optional download 'K-Lite codec pack'");
        frame->SetSource(kFolder, server->Url("/info.ini?who=qpt2setup"));
    }

    void TearDown() override {
        // The frame goes before the host it is parented to. The server goes last, because
        // destroying the frame stops the worker and deletes download.tmp.
        frame.reset();
        host.reset();
        server.reset();
    }

    // E.g. Size(1) announces one byte more than is served, making the download one byte short.
    std::string Size(long long delta = 0) const { return std::to_string(packSize + delta); }

    // The information file naming pack.exe of the test server.
    std::string GoodInfo(const std::string& query = "") const {
        std::string url = server->Url("/pack.exe" + query);
        return InfoFile(url.c_str(), "127.0.0.1", "K-Lite Codec Pack", "klcodec.exe",
                        Size().c_str());
    }

    // Clicks "Download" and runs messages until the frame is idle or complete.
    bool DownloadAndWait() {
        // The first click must start the information stage; any other state means the click did
        // not start a download.
        frame->BtnClick(frame->Btn);
        if (frame->State != dsFetchingInfo)
            return false;
        return dltest::PumpUntil(
            [&] { return frame->State == dsIdle || frame->State == dsComplete; }, kWaitMs);
    }

    // State after any failure: ready for a new try, with no file name shown and no installer run.
    void ExpectIdleAgain() {
        EXPECT_EQ(frame->State, dsIdle);
        EXPECT_EQ(frame->Btn->Caption(), "Download");
        EXPECT_TRUE(frame->Btn->Visible());
        EXPECT_EQ(frame->Info3->Caption(), "");
        EXPECT_FALSE(dltest::Exists(kMarker)) << "an installer ran";
    }
};

// ------------------------------------------------------------------ the frame's look

TEST_F(DownloadFrame, ControlsPlacedAndStretchedWithTheFrame) {
    // Pg4Panel is 401 wide: the frame fills it, five controls grow by 37
    EXPECT_EQ(frame->Frame->Width, 401);
    // Each control's window rect is mapped into the frame's client coordinates, so the positions
    // below are relative to the frame.
    EXPECT_EQ(frame->Frame->Height, 209);
    struct Place { ui::TControl* c; int left, top, width, height; };
    const Place places[] = {
        {frame->Title, 16, 8, 329 + 37, 17},  {frame->Title2, 16, 28, 329 + 37, 17},
        {frame->P, 10, 48, 339 + 37, 20},     {frame->Info2, 72, 72, 273 + 37, 13},
        {frame->Info3, 72, 88, 273 + 37, 13}, {frame->Btn, 144, 104, 113, 22},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.c->Name);
        RECT r;
        ASSERT_TRUE(GetWindowRect(p.c->Handle(), &r));
        MapWindowPoints(nullptr, frame->Frame->Handle(), (POINT*)&r, 2);
        EXPECT_EQ(r.left, p.left);
        EXPECT_EQ(r.top, p.top);
        EXPECT_EQ(r.right - r.left, p.width);
        EXPECT_EQ(r.bottom - r.top, p.height);
    }
    EXPECT_EQ(frame->T2->Left, 16);
    EXPECT_EQ(frame->T2->Top, 72);
    EXPECT_EQ(frame->T2->Caption(), "Transfer:");
    EXPECT_EQ(frame->T3->Left, 41);
    EXPECT_EQ(frame->T3->Top, 88);
    EXPECT_EQ(frame->T3->Caption(), "File:");
    EXPECT_TRUE(frame->T2->Looks & ui::lkGrey);
    EXPECT_TRUE(frame->Title->Looks & ui::lkCentre);
    EXPECT_EQ(frame->Title->FontHeight, 13);
    EXPECT_EQ(frame->Frame->Color, RGB(255, 255, 255));
    EXPECT_EQ(frame->Btn->Caption(), "Download");
    EXPECT_EQ(frame->P->Position(), 0);
    EXPECT_EQ(GetDlgCtrlID(frame->Btn->Handle()), ui::ControlIdByName("Btn"));
    EXPECT_EQ(frame->State, dsIdle);
    EXPECT_EQ(frame->Http.Agent, "QPT2Setup");
}

// ------------------------------------------------------------------ the complete path

TEST_F(DownloadFrame, SignedInstallerOfExactSizeIsStartedInTheSetupFolder) {
    // The full path: the info file, then pack.exe downloaded, checked, saved as klcodec.exe and
    // run.
    ASSERT_TRUE(server->Put("info.ini", GoodInfo()));
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(frame->State, dsComplete);
    EXPECT_EQ(frame->Info2->Caption(), "Complete.");
    EXPECT_EQ(frame->Info3->Caption(), "K-Lite Codec Pack");
    EXPECT_EQ(frame->Title2->Caption(), "host: 127.0.0.1");
    EXPECT_FALSE(frame->Btn->Visible());
    EXPECT_FALSE(frame->P->Visible());
    EXPECT_EQ(dltest::FileSize(std::string(kFolder) + "klcodec.exe"), packSize);
    // the installer ran (and ended) with the setup folder as working directory
    EXPECT_EQ(dltest::ReadFileText(kMarker), "C:\\setupdir");
    // No dl*.tmp working files stay behind after a completed download.
    EXPECT_TRUE(dltest::Files(kFolder, "dl*.tmp").empty());

    // the requests: HTTP/1.0 GET with agent, referer and no-cache
    std::vector<std::string> req = server->Requests();
    // Exactly two requests, the information file and then the installer, with no retries.
    ASSERT_EQ(req.size(), 2u);
    EXPECT_NE(req[0].find("\"path\": \"/info.ini?who=qpt2setup\""), std::string::npos) << req[0];
    EXPECT_NE(req[1].find("\"path\": \"/pack.exe\""), std::string::npos) << req[1];
    for (const std::string& r : req) {
        EXPECT_NE(r.find("\"version\": \"HTTP/1.0\""), std::string::npos) << r;
        EXPECT_NE(r.find("\"agent\": \"QPT2Setup\""), std::string::npos) << r;
        EXPECT_NE(r.find("\"referer\": \"QPT2setup\""), std::string::npos) << r;
        EXPECT_NE(r.find("\"pragma\": \"no-cache\""), std::string::npos) << r;
    }

    // the information file stays until the frame goes
    EXPECT_TRUE(dltest::Exists(std::string(kFolder) + "download.tmp"));
    // Only the frame's destruction deletes download.tmp; the installer stays.
    frame.reset();
    EXPECT_FALSE(dltest::Exists(std::string(kFolder) + "download.tmp"));
    EXPECT_TRUE(dltest::Exists(std::string(kFolder) + "klcodec.exe"));
}

TEST_F(DownloadFrame, ExpiredButTimeStampedWhileValidIsStarted) {
    // Serves the expired certificate whose signature was time stamped while it was valid; the size
    // is updated before GoodInfo is written.
    ASSERT_TRUE(server->PutFile("pack.exe", dltest::SignedDir() + "pack-expired-stamped.exe"));
    packSize = dltest::FileSize(dltest::SignedDir() + "pack-expired-stamped.exe");
    ASSERT_TRUE(server->Put("info.ini", GoodInfo()));
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(frame->State, dsComplete);
    EXPECT_EQ(dltest::ReadFileText(kMarker), "C:\\setupdir");
}

// A file of the installer's name that this run did not make is neither
// replaced nor deleted: the installer is checked and started under the
// name its download got, and goes again afterwards.
TEST_F(DownloadFrame, ExistingFileOfTheInstallersNameStaysAsItIs) {
    const std::string existing = std::string(kFolder) + "klcodec.exe";
    {
        HANDLE f = CreateFileA(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        WriteFile(f, "the user's own file", 19, &n, nullptr);
        CloseHandle(f);
    }
    ASSERT_TRUE(server->Put("info.ini", GoodInfo()));
    std::string started;
    // PackChecked receives the path of the checked file just before it starts.
    frame->PackChecked = [&](const std::string& file) { started = file; };
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(frame->State, dsComplete);
    EXPECT_EQ(dltest::ReadFileText(kMarker), "C:\\setupdir");
    EXPECT_EQ(dltest::ReadFileText(existing), "the user's own file");
    EXPECT_NE(started, existing);
    // The checked file is kFolder followed by a "dl" prefix, not klcodec.exe, and is gone once the
    // run ends.
    EXPECT_EQ(started.compare(0, std::string(kFolder).size() + 2, std::string(kFolder) + "dl"), 0)
        << started;
    EXPECT_FALSE(dltest::Exists(started)) << "the download under its own name stayed";

    // and a bad download does not take it away either
    ASSERT_TRUE(server->PutFile("pack.exe", dltest::SignedDir() + "pack-otherpublisher.exe"));
    packSize = dltest::FileSize(dltest::SignedDir() + "pack-otherpublisher.exe");
    ASSERT_TRUE(server->Put("info.ini", GoodInfo()));
    // After a completed run the button is hidden and the view shows the result, so both are reset
    // by hand for a second download. The marker is removed so the failure check cannot be fooled
    // by the first run.
    frame->ResetView();
    frame->Btn->SetVisible(true);
    DeleteFileA(kMarker);
    ASSERT_TRUE(DownloadAndWait());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Download failed.");
    EXPECT_EQ(dltest::ReadFileText(existing), "the user's own file");
    EXPECT_FALSE(dltest::Exists(kMarker));
}

// Between the check and the start (the frame's seam) the checked file
// cannot be written, replaced, renamed or deleted: what starts is what was
// checked.
TEST_F(DownloadFrame, CheckedInstallerCannotBeSwappedBeforeItStarts) {
    ASSERT_TRUE(server->Put("info.ini", GoodInfo()));
    const std::string evil = dltest::SignedDir() + "pack-unsigned.exe";
    int attempts = 0, refused = 0;
    // All four tries, rename, overwrite by copy, delete and open for writing with every share
    // flag, must fail while the checked file is held.
    frame->PackChecked = [&](const std::string& file) {
        std::string aside = file + ".aside";
        ++attempts;
        refused += !MoveFileA(file.c_str(), aside.c_str());
        ++attempts;
        refused += !CopyFileA(evil.c_str(), file.c_str(), FALSE);
        ++attempts;
        refused += !DeleteFileA(file.c_str());
        ++attempts;
        HANDLE w = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                               FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        refused += w == INVALID_HANDLE_VALUE;
        if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
    };
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(dltest::ReadFileText(kMarker), "C:\\setupdir");
    // The installer left in the folder is byte for byte the signed one, so none of the swaps took
    // effect.
    EXPECT_EQ(dltest::ReadFileText(std::string(kFolder) + "klcodec.exe"),
              dltest::ReadFileText(dltest::SignedDir() + "pack-signed.exe"));
}

TEST_F(DownloadFrame, InstallerWithoutAnnouncedLengthCompletesWithTheBarAtZero) {
    // The query makes the test server send no length, at a pace; the progress hook forwards each
    // notice and records what the bar showed.
    ASSERT_TRUE(server->Put("info.ini", GoodInfo("?nolength=1&pace=2")));
    int maxSeen = -1;
    frame->Http.OnProgress = [&](long long total, long long received) {
        frame->HttpProgress(total, received);
        // Without an announced length the maximum stays 0 and the position is clamped to it, as
        // PositionNeverExceedsTheMaximum shows.
        maxSeen = std::max(maxSeen, frame->P->Max());
        EXPECT_EQ(frame->P->Position(), 0);
    };
    ASSERT_TRUE(DownloadAndWait());
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(frame->Info2->Caption(), "Complete.");
    EXPECT_EQ(maxSeen, 0);
    EXPECT_EQ(dltest::ReadFileText(kMarker), "C:\\setupdir");
}

// ------------------------------------------------------------------ failures

struct FailCase {
    const char* label;
    // "size+1" and "size-1" change the announced size by one byte, "no ..." leaves that key out,
    // and "exe=..." sets the file name.
    const char* info;        // "good", "html", "big", or a key to leave out / change
    const char* packFile;    // the file served as pack.exe
    // Query added to the installer's URL; the test server reads it to answer 404 or cut the file
    // short.
    const char* packQuery;
    const char* box;         // the start of the box's text
    // False when the information file itself is rejected, so the installer must never be
    // requested.
    bool packFetched;        // the installer was asked for
};

const FailCase kFailures[] = {
    {"OneByteShort", "size+1", "pack-signed.exe", "", "Download failed.", true},
    {"OneByteLong", "size-1", "pack-signed.exe", "", "Download failed.", true},
    {"OneByteLongWithoutLength", "size-1", "pack-signed.exe", "?nolength=1", "Download failed.", true},
    {"SizeMissing", "no size", "pack-signed.exe", "", "Download failed.", true},
    {"SizeNotANumber", "size=12ab", "pack-signed.exe", "", "Download failed.", true},
    {"ServerMissing", "no server", "pack-signed.exe", "", "Download failed.", false},
    {"UrlMissing", "no url", "pack-signed.exe", "", "Download failed.", false},
    {"NameMissing", "no name", "pack-signed.exe", "", "Download failed.", false},
    {"ExeMissing", "no exe", "pack-signed.exe", "", "Download failed.", false},
    {"ExeWithFolder", "exe=..\\evil.exe", "pack-signed.exe", "", "Download failed.", false},
    {"ExeIsTheSetup", "exe=setup.exe", "pack-signed.exe", "", "Download failed.", false},
    {"ExeWithStream", "exe=klcodec.exe:x", "pack-signed.exe", "", "Download failed.", false},
    {"ErrorPageInsteadOfInfo", "html", "pack-signed.exe", "", "Download failed.", false},
    {"InfoLongerThan64KB", "big", "pack-signed.exe", "", "Download failed.", false},
    {"Unsigned", "good", "pack-unsigned.exe", "", "Download failed.", true},
    {"Tampered", "good", "pack-tampered.exe", "", "Download failed.", true},
    {"SignedByUntrustedRoot", "good", "pack-untrusted.exe", "", "Download failed.", true},
    {"SignedByAnotherPublisher", "good", "pack-otherpublisher.exe", "", "Download failed.", true},
    {"ExpiredWithoutTimeStamp", "good", "pack-expired.exe", "", "Download failed.", true},
    {"StampedAfterTheExpiry", "good", "pack-stamped-late.exe", "", "Download failed.", true},
    {"InstallerStatus404", "good", "pack-signed.exe", "?status=404", "The server answered 404", true},
    {"InstallerCutShort", "good", "pack-signed.exe", "?cut=5000",
     "The connection ended before the whole file arrived.", true},
};

// Lets gtest print a case by its label.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.label; }

class DownloadFailure : public DownloadFrame, public ::testing::WithParamInterface<FailCase> {};

TEST_P(DownloadFailure, ShowsTheErrorAndRunsNothing) {
    const FailCase& c = GetParam();
    ASSERT_TRUE(server->PutFile("pack.exe", dltest::SignedDir() + c.packFile));
    packSize = dltest::FileSize(dltest::SignedDir() + c.packFile);
    std::string url = server->Url(std::string("/pack.exe") + c.packQuery);
    std::string info = c.info;
    const char* u = url.c_str();
    const char* s = "127.0.0.1";
    const char* n = "K-Lite Codec Pack";
    std::string exe = "klcodec.exe", size = Size();
    std::string text;
    // Builds the case's information file; an unknown case leaves text empty and is caught below.
    if (info == "good") text = InfoFile(u, s, n, exe.c_str(), size.c_str());
    else if (info == "size+1") text = InfoFile(u, s, n, exe.c_str(), Size(1).c_str());
    else if (info == "size-1") text = InfoFile(u, s, n, exe.c_str(), Size(-1).c_str());
    else if (info == "no size") text = InfoFile(u, s, n, exe.c_str(), nullptr);
    else if (info == "size=12ab") text = InfoFile(u, s, n, exe.c_str(), "12ab");
    else if (info == "no server") text = InfoFile(u, nullptr, n, exe.c_str(), size.c_str());
    else if (info == "no url") text = InfoFile(nullptr, s, n, exe.c_str(), size.c_str());
    else if (info == "no name") text = InfoFile(u, s, nullptr, exe.c_str(), size.c_str());
    else if (info == "no exe") text = InfoFile(u, s, n, nullptr, size.c_str());
    else if (info.compare(0, 4, "exe=") == 0) text = InfoFile(u, s, n, info.c_str() + 4, size.c_str());
    else if (info == "html") text = "<html><body><h1>Service unavailable</h1></body></html>";
    else if (info == "big") text = GoodInfo() + std::string(70 * 1024, ';') + "\r\n";
    ASSERT_FALSE(text.empty()) << "unknown case " << info;
    ASSERT_TRUE(server->Put("info.ini", text));

    ASSERT_TRUE(DownloadAndWait()) << "state " << frame->State;
    ASSERT_EQ(boxes.size(), 1u);
    // Only the start of the box text is compared, since the client's texts may go on, e.g. "The
    // server answered 404" plus the reason.
    EXPECT_EQ(boxes[0].compare(0, std::string(c.box).size(), c.box), 0) << boxes[0];
    ExpectIdleAgain();
    // The installer's path is counted as a prefix, so requests with a query count too.
    EXPECT_EQ(server->CountRequests("/pack.exe"), c.packFetched ? 1 : 0);
    EXPECT_FALSE(dltest::Exists(std::string(kFolder) + "klcodec.exe"))
        << "a failed installer stays on disk";
    EXPECT_TRUE(dltest::Files(kFolder, "dl*.tmp").empty());
    // a second try starts again from the information file
    frame->BtnClick(frame->Btn);
    EXPECT_EQ(frame->State, dsFetchingInfo);
    EXPECT_EQ(frame->Info3->Caption(), "Download info");
    EXPECT_EQ(frame->Btn->Caption(), "Cancel");
}

// The labels become the test names, so each must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, DownloadFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailCase>& i) { return i.param.label; });

TEST_F(DownloadFrame, InformationPage404ShowsTheClientsText) {
    // Only the information file's request gets the 404. The answer is shown as the client words
    // it, and no download.tmp is kept.
    frame->SetSource(kFolder, server->Url("/info.ini?status=404"));
    ASSERT_TRUE(DownloadAndWait());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The server answered 404 Not Found.");
    ExpectIdleAgain();
    EXPECT_FALSE(dltest::Exists(std::string(kFolder) + "download.tmp"));
}

TEST_F(DownloadFrame, RefusedConnectionShowsTheClientsText) {
    // Port 1 on the local address is used for a connection this test expects to be refused.
    frame->SetSource(kFolder, "http://127.0.0.1:1/info.ini");
    ASSERT_TRUE(DownloadAndWait());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].compare(0, 15, "Download error "), 0) << boxes[0];
    ExpectIdleAgain();
}

TEST_F(DownloadFrame, StalledServerEndsWithAnErrorAfterTheStallLimit) {
    ASSERT_TRUE(server->Put("info.ini", GoodInfo("?stall=1000")));
    // The stall limit of 1500 ms lies well below the 10 s bound checked below, so only the stall
    // limit can end the transfer.
    frame->Http.StallTimeoutMs = 1500;
    DWORD start = GetTickCount();
    ASSERT_TRUE(DownloadAndWait());
    DWORD took = GetTickCount() - start;
    ASSERT_EQ(boxes.size(), 1u) << "state " << frame->State << ", Info2 \"" << frame->Info2->Caption()
                                << "\", received " << frame->Http.BytesReceived();
    EXPECT_EQ(boxes[0], "The server stopped sending.");
    ExpectIdleAgain();
    EXPECT_LT(took, 10000u);
    EXPECT_TRUE(dltest::Files(kFolder, "dl*.tmp").empty());
}

// ------------------------------------------------------------------ cancel and destroy

struct StallCase {
    const char* label;
    bool inPackStage;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.label; }

// A stop must not wait for the worker, which stays in its read until the
// server's silence ends: that silence lasts the stall limit here (a stop that
// waited would take all of it), and the bound on a stop lies far below it.
const DWORD kStallLimitMs = 30000;
const DWORD kStopBoundMs = 10000;

class DownloadCancel : public DownloadFrame, public ::testing::WithParamInterface<StallCase> {
protected:
    // Path whose request the server leaves silent: the installer in the pack stage, otherwise the
    // information file.
    const char* Silent() const { return GetParam().inPackStage ? "/pack.exe" : "/info.ini"; }

    // Starts a download that goes silent in the chosen stage; returns once the
    // server has sent the first bytes and gone silent.
    void StartStalled() {
        // A limit of 30 s, so only a stop that does not wait for the worker can pass the 10 s
        // bound.
        frame->Http.StallTimeoutMs = kStallLimitMs;
        if (GetParam().inPackStage) {
            // In the pack stage the info file is good and the installer's URL carries the stall
            // query. Otherwise the info file's own URL does.
            ASSERT_TRUE(server->Put("info.ini", GoodInfo("?stall=1000")));
        } else {
            ASSERT_TRUE(server->Put("info.ini", GoodInfo()));
            frame->SetSource(kFolder, server->Url("/info.ini?stall=10"));
        }
        frame->BtnClick(frame->Btn);
        // Waits for the server's "silent" event for that path, so the stop below really meets a
        // worker blocked in its read.
        ASSERT_TRUE(dltest::PumpUntil([&] { return server->CountEvents("silent", Silent()) == 1; },
                                      kWaitMs))
            << "state " << frame->State << ", boxes " << boxes.size() << ", requests "
            << server->Requests().size();
        ASSERT_EQ(frame->State, GetParam().inPackStage ? dsFetchingPack : dsFetchingInfo);
        ASSERT_TRUE(frame->Http.Busy());
    }

    // Ends the server's silence after the stop: the stopped worker gets the
    // rest of the file, notices the stop and closes its connection. Returns
    // once the server has seen it leave, with the messages run until then.
    void ReleaseTheStoppedWorker() {
        // /release ends the silence. The wait lasts until the server logs the worker's "left"
        // event for the same path.
        ASSERT_TRUE(server->Release());
        ASSERT_TRUE(dltest::PumpUntil([&] { return server->CountEvents("left", Silent()) == 1; }, kWaitMs))
            << "the stopped worker did not leave";
    }
};

TEST_P(DownloadCancel, CancelStopsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartStalled());
    DWORD start = GetTickCount();
    // The second click on the button, which is now "Cancel", stops the transfer; only the time of
    // this call is measured.
    frame->BtnClick(frame->Btn);
    DWORD took = GetTickCount() - start;
    std::printf("cancel while the server is silent: %lu ms\n", (unsigned long)took);
    EXPECT_LT(took, kStopBoundMs);
    EXPECT_EQ(frame->Info2->Caption(), "Canceled");
    EXPECT_EQ(frame->Btn->Caption(), "Download");
    EXPECT_EQ(frame->State, dsIdle);
    EXPECT_FALSE(frame->Http.Busy());
    // nothing of the stopped transfer arrives later, not even once the
    // server sends the rest and the worker ends; its file (deleted by the
    // stop, open in the worker until then) goes with the worker
    ASSERT_NO_FATAL_FAILURE(ReleaseTheStoppedWorker());
    dltest::PumpFor(200);   // a notice it may have posted as it left
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(frame->Info2->Caption(), "Canceled");
    EXPECT_EQ(frame->State, dsIdle);
    // The stopped worker's temporary file may vanish only once it ends, so this waits up to 8 s
    // instead of checking once.
    EXPECT_TRUE(dltest::PumpUntil([&] { return dltest::Files(kFolder, "dl*.tmp").empty(); }, 8000))
        << dltest::Files(kFolder, "dl*.tmp")[0];
    // the rest of the file arrived, but a stopped transfer never completes
    // (a cancel keeps an information file fetched before)
    if (!GetParam().inPackStage) {
        EXPECT_FALSE(dltest::Exists(std::string(kFolder) + "download.tmp"));
    }
    EXPECT_FALSE(dltest::Exists(std::string(kFolder) + "klcodec.exe"));
}

TEST_P(DownloadCancel, DestroyingTheFrameStopsAndDeletesTheInformationFile) {
    ASSERT_NO_FATAL_FAILURE(StartStalled());
    DWORD start = GetTickCount();
    // Destroying the frame must stop the transfer as quickly as a cancel, and must delete
    // download.tmp even mid-transfer.
    frame.reset();
    DWORD took = GetTickCount() - start;
    std::printf("frame destroyed while the server is silent: %lu ms\n", (unsigned long)took);
    EXPECT_LT(took, kStopBoundMs);
    EXPECT_FALSE(dltest::Exists(std::string(kFolder) + "download.tmp"));
    ASSERT_NO_FATAL_FAILURE(ReleaseTheStoppedWorker());
    dltest::PumpFor(200);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(dltest::PumpUntil([&] { return dltest::Files(kFolder, "dl*.tmp").empty(); }, 8000))
        << dltest::Files(kFolder, "dl*.tmp")[0];
    EXPECT_FALSE(dltest::Exists(std::string(kFolder) + "download.tmp"));
    EXPECT_FALSE(dltest::Exists(std::string(kFolder) + "klcodec.exe"));
    EXPECT_FALSE(dltest::Exists(kMarker));
}

const StallCase kStalls[] = {{"InformationFile", false}, {"Installer", true}};

INSTANTIATE_TEST_SUITE_P(Stages, DownloadCancel, ::testing::ValuesIn(kStalls),
                         [](const ::testing::TestParamInfo<StallCase>& i) { return i.param.label; });

TEST_F(DownloadFrame, CompletionAfterACancelIsIgnored) {
    ASSERT_TRUE(server->Put("info.ini", GoodInfo()));
    frame->BtnClick(frame->Btn);
    // Order matters: the completion notice comes before the cancel, and the processing it would
    // trigger after it. The processing must see the cancel and change nothing.
    frame->HttpDoneFile();          // a completion that arrives late ...
    frame->BtnClick(frame->Btn);    // ... after the cancel
    frame->ProcessFinishedFile();
    EXPECT_EQ(frame->State, dsIdle);
    EXPECT_EQ(frame->Info2->Caption(), "Canceled");
    EXPECT_TRUE(boxes.empty());
    // Runs messages so that anything queued by the late completion is handled too.
    dltest::PumpFor(500);
    EXPECT_EQ(frame->State, dsIdle);
    EXPECT_TRUE(boxes.empty());
}

// ------------------------------------------------------------------ progress

TEST_F(DownloadFrame, FortyProgressNoticesGiveFourTextChanges) {
    // ProgressTicks is program-wide, so it is reset here to make the count independent of earlier
    // tests.
    ProgressTicks = 0;
    int changes = 0;
    std::string last = frame->Info2->Caption();
    for (int i = 1; i <= 40; ++i) {
        // Each notice is i*10 KiB plus 512 bytes of 4120 KiB. The bar shows whole kB, e.g. i = 3
        // gives 30720 + 512 = 31232 bytes, which is 30 kB.
        frame->HttpProgress(4120 * 1024, i * 10 * 1024 + 512);
        EXPECT_EQ(frame->P->Max(), 4120);
        EXPECT_EQ(frame->P->Position(), i * 10);
        if (frame->Info2->Caption() != last) {
            ++changes;
            last = frame->Info2->Caption();
        }
        // The text changes on every tenth notice only, so at notice 35 it still shows notice 30's
        // "300/4120 kB".
        if (i == 35) {
            EXPECT_EQ(frame->Info2->Caption(), "300/4120 kB");
        }
    }
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(frame->Info2->Caption(), "400/4120 kB");
    // Forty notices are four full rounds of ten, so the counter ends at 0 again.
    EXPECT_EQ(ProgressTicks, 0);
}

TEST_F(DownloadFrame, ProgressCounterIsProgramWideAndSurvivesAReset) {
    ProgressTicks = 0;
    for (int i = 0; i < 7; ++i)
        frame->HttpProgress(100 * 1024, 50 * 1024);
    // ResetView clears the text but leaves the program-wide counter at 7.
    frame->ResetView();
    EXPECT_EQ(frame->Info2->Caption(), "");
    EXPECT_EQ(ProgressTicks, 7);
    // a second frame counts on: its third notice is the tenth
    TDownload other(host.get());
    other.HttpProgress(100 * 1024, 1024);
    other.HttpProgress(100 * 1024, 2048);
    EXPECT_EQ(other.Info2->Caption(), "");
    // The counter goes on from 7, so this third notice of the new frame is the tenth and shows
    // 3072 bytes as "3/100 kB".
    other.HttpProgress(100 * 1024, 3072);
    EXPECT_EQ(other.Info2->Caption(), "3/100 kB");
}

TEST_F(DownloadFrame, PositionNeverExceedsTheMaximum) {
    // A total of 0 gives a maximum of 0, and any amount received is clamped to it.
    frame->HttpProgress(0, 5000 * 1024);
    EXPECT_EQ(frame->P->Max(), 0);
    EXPECT_EQ(frame->P->Position(), 0);
    // 2048 bytes gives a maximum of 2 kB, and 9000 bytes, 8 kB, is clamped down to 2.
    frame->HttpProgress(2048, 9000);
    EXPECT_EQ(frame->P->Max(), 2);
    EXPECT_EQ(frame->P->Position(), 2);
}

} // namespace
