// Attacks of a standard user on the elevated setup.exe, end to end with the
// real program: each must fail, and nothing of the target may change.
//  - Programs planted under the names a batch could look up (attrib, ping,
//    cmd) in the user's temporary folder and in the application folder
//    during the uninstall never run.
//  - Files planted beforehand under the names the elevated program used to
//    write in the temporary folder ("_del.bat", the run's log) are left
//    exactly as they were: the program writes nothing there any more, so a
//    link under such a name would lead nowhere. (Wine cannot create Windows
//    links from inside a prefix; what it can show is that nothing in the
//    temporary folder is created, written or deleted.)
//  - A %NAME% pair in the temporary folder's path does not stop the
//    self-removal.
//  - setup.exe and UnzDll.dll in the start folder cannot be swapped while
//    the wizard runs: the copies in the application folder are the files
//    that were started and checked.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "InstallE2eSupport.h"
#include "SetupDriver.h"
#include "UninstallE2eSupport.h"

namespace e2e {
namespace {

using inst::Roots;
using uninst::Answer;

std::string Windows(std::string p) {
    p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

const char* const kPlanted[] = {"attrib.bat", "ping.bat", "cmd.bat", "cmd.exe",
                                "attrib.exe", "ping.exe", "del.bat"};

std::string MarkerOf(const std::string& name) { return "C:\\planted-ran-" + name + ".txt"; }

void Plant(const std::string& folder) {
    for (const char* name : kPlanted) {
        std::string n = name, path = folder + n;
        if (n.compare(n.size() - 4, 4, ".exe") == 0) {
            ASSERT_TRUE(CopyFileA(Windows(E2E_MARKER_EXE).c_str(), path.c_str(), FALSE)) << path;
        } else {
            ASSERT_TRUE(uninst::WriteText(path, "@echo off\r\necho ran > \"" + MarkerOf(n) + "\"\r\n"));
        }
    }
}

// Every file of a folder with its content.
std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const std::string& e : uninst::Entries(folder)) out[e] = uninst::ReadText(folder + e);
    return out;
}

TEST(SecurityE2E, PlantedProgramsNeverRunAndTheTemporaryFolderIsNotWritten) {
    Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    const std::string temp = "C:\\users\\Public\\attacker-temp\\";
    ASSERT_TRUE(MakeDirs(temp));
    ASSERT_NO_FATAL_FAILURE(Plant(temp));
    // the names the elevated program used to write here, planted beforehand
    ASSERT_TRUE(uninst::WriteText(temp + "_del.bat", "@echo off\r\necho ran > \"" +
                                                         MarkerOf("_del.bat") + "\"\r\n"));
    ASSERT_TRUE(uninst::WriteText(temp + "Corvana II Setup.log", "planted"));
    const auto before = Contents(temp);
    uninst::TempFolder useTemp(temp);

    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "");
    ASSERT_NE(window, nullptr);
    // during the uninstall, once the application folder is emptied
    uninst::ClickUninstall(p, window, Answer::Yes, [&] { Plant(r.app); });

    // the batch removed setup.exe (the planted files keep the folder)
    EXPECT_TRUE(uninst::WaitGone(r.app + "setup.exe", kBatchTimeoutMs));
    EXPECT_TRUE(WaitUntil([] { return uninst::BatchFolders().empty(); }, kBatchTimeoutMs, 100));
    for (const char* name : kPlanted)
        EXPECT_FALSE(PathExists(MarkerOf(name))) << name << " ran";
    EXPECT_FALSE(PathExists(MarkerOf("_del.bat"))) << "the planted _del.bat ran";
    EXPECT_EQ(Contents(temp), before) << "the temporary folder was written";
    for (const char* name : kPlanted)
        EXPECT_TRUE(PathExists(r.app + name)) << name;
    // the run's log went where only administrators can create a name
    EXPECT_NE(RunLogText().find("setup.exe in uninstall mode"), std::string::npos);
    EXPECT_FALSE(uninst::EntryExists());
}

TEST(SecurityE2E, PercentPairInTheTemporaryFolderDoesNotStopTheSelfRemoval) {
    Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    const std::string temp = "C:\\users\\Public\\%USERNAME%\\%PATH% Temp\\";
    ASSERT_TRUE(MakeDirs(temp));
    uninst::TempFolder useTemp(temp);
    Process p;
    HWND window = uninst::StartUninstall(p, r.app + "setup.exe", "C:\\");
    ASSERT_NE(window, nullptr);
    uninst::ClickUninstall(p, window, Answer::Yes);
    uninst::ExpectNothingOfOurs(r);
    EXPECT_TRUE(uninst::Entries(temp).empty());
}

// A second setup.exe of the same name started elsewhere (a download folder)
// in uninstall mode removes the installation but writes no batch: only the
// installed setup.exe removes itself, and the other file stays.
TEST(SecurityE2E, SetupStartedElsewhereRemovesOnlyTheInstallation) {
    Roots r;
    ASSERT_NO_FATAL_FAILURE(uninst::InstallSample());
    const std::string downloads = "C:\\users\\Public\\Downloads-e2e\\";
    ASSERT_TRUE(MakeDirs(downloads));
    ASSERT_TRUE(CopyFileA((r.app + "setup.exe").c_str(), (downloads + "setup.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((r.app + "UnzDll.dll").c_str(), (downloads + "UnzDll.dll").c_str(), FALSE));
    Process p;
    HWND window = uninst::StartUninstall(p, downloads + "setup.exe", downloads);
    ASSERT_NE(window, nullptr);
    uninst::ClickUninstall(p, window, Answer::Yes);
    EXPECT_FALSE(uninst::EntryExists());
    EXPECT_TRUE(uninst::WaitGone(r.app, kBatchTimeoutMs)) << "the application folder stays";
    Sleep(2000);
    EXPECT_TRUE(PathExists(downloads + "setup.exe"));
    EXPECT_TRUE(uninst::BatchFolders().empty());
    EXPECT_NE(RunLogText().find("not the installed setup.exe: no batch"), std::string::npos)
        << RunLogText();
}

// Every way a standard user could put another file in path's place; the
// ones that worked (empty: none did).
std::vector<std::string> SwapsThatWorked(const std::string& path, const std::string& other) {
    std::vector<std::string> worked;
    const std::string aside = path + ".aside";
    if (MoveFileA(path.c_str(), aside.c_str())) {
        worked.push_back("rename");
        MoveFileA(aside.c_str(), path.c_str());
    }
    if (CopyFileA(other.c_str(), path.c_str(), FALSE)) worked.push_back("overwrite");
    if (DeleteFileA(path.c_str())) worked.push_back("delete");
    HANDLE w = CreateFileA(path.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (w != INVALID_HANDLE_VALUE) {
        worked.push_back("open for writing");
        CloseHandle(w);
    }
    return worked;
}

TEST(SecurityE2E, StartFolderFilesCannotBeSwappedDuringTheInstall) {
    Roots r;
    SetupRun run(inst::Dist() + "setup.exe",
                 {inst::Dist() + "UnzDll.dll", inst::Dist() + "qptinst.ilb"});
    ASSERT_TRUE(run.Ready()) << run.Error();
    const std::string other = run.Folder() + "other.bin";
    ASSERT_TRUE(uninst::WriteText(other, "someone else's program"));
    ASSERT_NO_FATAL_FAILURE(inst::WalkTo(run, "Install"));
    // setup.exe is held from its start
    EXPECT_EQ(SwapsThatWorked(run.Exe(), other), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(inst::InstallToPg7(run));
    // UnzDll.dll from its check on, still after the copy
    EXPECT_EQ(SwapsThatWorked(run.Folder() + "UnzDll.dll", other), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(inst::CloseWithZero(run));
    EXPECT_EQ(uninst::ReadText(r.app + "setup.exe"), uninst::ReadText(inst::Dist() + "setup.exe"));
    EXPECT_EQ(uninst::ReadText(r.app + "UnzDll.dll"), uninst::ReadText(inst::Dist() + "UnzDll.dll"));
}

} // namespace
} // namespace e2e
