// Shared pieces of the uninstall's end-to-end tests: installing the sample,
// starting and answering the uninstall, and looking at what is left.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "InstallE2eSupport.h"
#include "SetupDriver.h"

namespace e2e {

// the longest the self-removal batch may take after setup.exe has ended
const unsigned kBatchTimeoutMs = 30000;

namespace uninst {

// The sample's text in the documents folder itself: the configuration file
// does not name it, so the uninstall leaves it, and with it the folder.
const char* const kDocsText = "demo-notes.txt";

// Installs the sample from the dist folder, Agree to Close (fatal test
// failures inside: wrap in ASSERT_NO_FATAL_FAILURE).
void InstallSample();

// Starts exe "/u" in workDir (empty: the program's own folder, as the
// "Uninstall" link does) and waits for the wizard window (null when none).
HWND StartUninstall(Process& p, const std::string& exe, const std::string& workDir);

// Escape: the Escape key pressed in the question; CloseBox: its close box
enum class Answer { Yes, No, Escape, CloseBox, NotAsked };
// Clicks "Uninstall" on Pg10, answers the projects question (checking its
// text, caption, icon and buttons), and waits for setup.exe to end with exit code 0. The
// rows of RL at the question (empty when none was asked).
// atQuestion (when given) runs while the question is open: the application
// folder has been emptied by then, the self-removal is still to come.
std::vector<std::string> ClickUninstall(Process& p, HWND window, Answer answer,
                                        const std::function<void()>& atQuestion = nullptr);

bool HasRow(const std::vector<std::string>& rows, const std::string& row);

// Waits for the batch to remove the application folder, then expects none
// of the install's traces, and no batch in the temporary folder.
void ExpectNothingOfOurs(const inst::Roots& r);

// The self-removal batch folders in the Windows folder's Temp that still
// hold something. (On Windows the batch removes its folder too; Wine's
// command interpreter holds the batch file open while it runs, so there the
// folder stays, empty.)
std::vector<std::string> BatchFolders();

bool EntryExists();
// The sample's six components registered now (their class keys).
int ComponentKeysPresent();
void DeleteComponentKeys();

// Runs the repair "runs" times in one setup.exe and gives the rows of RList
// after the last run; the wizard is closed with Btn2.
std::vector<std::string> RepairRows(int runs);

std::string WindowsFolder();
using e2e::Entries;
using e2e::PathExists;
using e2e::ReadText;
using e2e::WriteText;
bool WaitGone(const std::string& path, unsigned timeoutMs);
// What of the install's traces is missing ("" when all are there).
std::string MissingOfOurs(const inst::Roots& r);

// The temporary folder of the programs this test starts (TMP and TEMP),
// restored when it goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& folder);
    ~TempFolder();

private:
    std::string tmp_, temp_;
};

} // namespace uninst
} // namespace e2e
