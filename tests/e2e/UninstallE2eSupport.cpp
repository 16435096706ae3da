/*
 * Installs the sample, drives its uninstall and repair, and checks what they leave, for the
 * end-to-end tests. StartUninstall starts setup.exe "/u" and returns the wizard window, which
 * ClickUninstall takes into Pg10: it answers the confirmation box and waits for exit code 0.
 * MissingOfOurs, ExpectNothingOfOurs and BatchFolders then read HKEY_LOCAL_MACHINE, the install's
 * folders and the Windows folder's Temp. RepairRows runs its own setup.exe. TempFolder changes TMP
 * and TEMP for its lifetime, so processes started meanwhile inherit that folder.
 */
#include "UninstallE2eSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sample/components/Components.h"

namespace e2e {
namespace uninst {

namespace {

// The program-list entry that EntryExists looks for under HKEY_LOCAL_MACHINE.
const char* const kEntryKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";

// Builds the prefix plus the CLSID of component i, so i must index kBuiltComponents; callers go
// from 0 to kProductComponentCount - 1.
std::string ClassKey(int i) {
    return std::string(sample::kClsidKeyPrefix) + sample::kBuiltComponents[i].Clsid;
}

// Opens read-only, and any failure to open counts as absent, an access error as well as a missing
// key.
bool KeyExists(const std::string& path) {
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return false;
    RegCloseKey(k);
    return true;
}

std::string Env(const char* name) {
    char buf[MAX_PATH * 2] = {};
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    // GetEnvironmentVariableA gives 0 when unset and the needed size when the buffer is too small,
    // so both cases give "". TempFolder then deletes the variable on restore.
    return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

std::string TempPath() {
    char buf[MAX_PATH] = {};
    DWORD n = GetTempPathA(sizeof buf, buf);
    // When the path does not fit, the returned size is at least sizeof buf, and the result is "".
    return std::string(buf, n < sizeof buf ? n : 0);
}

} // namespace

void InstallSample() {
    SetupRun run(inst::Dist() + "setup.exe",
                 {inst::Dist() + "UnzDll.dll", inst::Dist() + "qptinst.ilb"});
    // Each step may fail fatally; wrapping each one stops at the first failure instead of driving
    // a wizard in the wrong state.
    ASSERT_NO_FATAL_FAILURE(inst::WalkTo(run, "Install"));
    ASSERT_NO_FATAL_FAILURE(inst::InstallToPg7(run));
    ASSERT_NO_FATAL_FAILURE(inst::CloseWithZero(run));
}

HWND StartUninstall(Process& p, const std::string& exe, const std::string& workDir) {
    UseWizardControlNames();
    if (!p.Start(exe, "/u", workDir)) {
        ADD_FAILURE() << "cannot start " << exe << ": " << p.Error();
        return nullptr;
    }
    // The timeout makes this wait up to kWindowTimeoutMs for the window.
    HWND w = FindTopWindow(p.Pid(), kWizardTitle, kWindowTimeoutMs);
    if (!w)
        ADD_FAILURE() << "no wizard window of " << exe;
    return w;
}

// The question's looks: a question icon, Yes and No with Yes the default,
// and a close box.
static void ExpectQuestionLooks(HWND box) {
    bool icon = false;
    HWND yes = nullptr, no = nullptr;
    for (HWND h : Descendants(box)) {
        std::string cls = ClassOf(h);
        // Class names are lowered so "Static" and "STATIC" both match.
        for (char& c : cls) c = char(tolower((unsigned char)c));
        // Needs both an SS_ICON static and an icon actually set in it.
        if (cls == "static" && (GetWindowLongA(h, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icon = icon || SendMessageA(h, STM_GETICON, 0, 0) != 0;
        if (cls == "button" && TextOf(h) == "&Yes") yes = h;
        if (cls == "button" && TextOf(h) == "&No") no = h;
    }
    EXPECT_TRUE(icon) << "no icon";
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    // The low word of DM_GETDEFID is the default button's ID, which must be Yes.
    EXPECT_EQ(LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0)), GetDlgCtrlID(yes));
    // a close box (another process's system menu cannot be read here: that
    // the close box answers is shown by pressing it, Answer::CloseBox)
    EXPECT_TRUE(GetWindowLongA(box, GWL_STYLE) & WS_SYSMENU) << "no close box";
    EXPECT_FALSE(GetClassLongA(box, GCL_STYLE) & CS_NOCLOSE) << "the close box is greyed";
}

// Escape goes to the control with the focus, as the keyboard sends it.
static bool PressEscape(HWND box) {
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    DWORD thread = GetWindowThreadProcessId(box, nullptr);
    // Falls back to the box itself when the thread's focus cannot be read.
    HWND to = GetGUIThreadInfo(thread, &gui) && gui.hwndFocus ? gui.hwndFocus : box;
    // The lParams give repeat count 1 and scan code 1; the key-up one also sets the previous-state
    // and transition bits.
    return PostMessageA(to, WM_KEYDOWN, VK_ESCAPE, 0x00010001) &&
           PostMessageA(to, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

static bool GiveAnswer(HWND box, Answer answer) {
    switch (answer) {
    case Answer::Yes: return PressDialogButton(box, "Yes");
    case Answer::No: return PressDialogButton(box, "No");
    case Answer::Escape: return PressEscape(box);
    case Answer::CloseBox: return PressCloseBox(box);
    case Answer::NotAsked: break;
    }
    // NotAsked has no way to answer, so it reports failure.
    return false;
}

std::vector<std::string> ClickUninstall(Process& p, HWND window, Answer answer,
                                        const std::function<void()>& atQuestion) {
    std::vector<std::string> rows;
    HWND btn1 = FindByName(window, "Btn1");
    EXPECT_TRUE(IsShown(FindByName(window, "Pg10")));
    EXPECT_EQ(TextOf(btn1), "Uninstall");
    EXPECT_TRUE(Click(btn1));
    // With NotAsked no box is awaited and the returned rows stay empty.
    if (answer != Answer::NotAsked) {
        HWND box = WaitMessageBox(p.Pid(), kBoxTimeoutMs);
        EXPECT_NE(box, nullptr) << "no question";
        if (box) {
            EXPECT_EQ(MessageBoxText(box), "Delete PROJECT directory\nand all project files ?");
            EXPECT_EQ(TextOf(box), "Confirm");
            ExpectQuestionLooks(box);
            // The rows are read before answering, so they show the state while the question is
            // open.
            rows = ListRows(FindByName(window, "RL"));
            if (atQuestion) atQuestion();
            EXPECT_TRUE(GiveAnswer(box, answer));
        }
    }
    // Starts at 1 so that a timed-out wait cannot pass as exit code 0.
    DWORD code = 1;
    EXPECT_TRUE(p.WaitExit(kExitTimeoutMs, &code)) << "setup.exe /u runs on";
    EXPECT_EQ(code, 0u);
    return rows;
}

bool HasRow(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

bool EntryExists() { return KeyExists(kEntryKey); }

int ComponentKeysPresent() {
    int n = 0;
    for (int i = 0; i < sample::kProductComponentCount; ++i)
        n += KeyExists(ClassKey(i)) ? 1 : 0;
    return n;
}

void DeleteComponentKeys() {
    for (int i = 0; i < sample::kProductComponentCount; ++i) {
        // The Inproc subkey goes first because RegDeleteKeyA does not delete a key that still has
        // subkeys; results are ignored, so keys already absent are fine.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (ClassKey(i) + sample::kInprocSubkey).c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, ClassKey(i).c_str());
    }
}

std::string MissingOfOurs(const inst::Roots& r) {
    std::string missing;
    if (!EntryExists())
        missing += " entry";
    for (const std::string& p : {r.app + "setup.exe", r.data + "Norvex2.cfg", r.docs + "Projects",
                                 r.desktop + "Corvana.lnk", r.group + "Uninstall.lnk"})
        if (!PathExists(p))
            missing += " " + p;
    // Six is the sample's component count; the count is read again for the message.
    if (ComponentKeysPresent() != 6)
        missing += " components(" + std::to_string(ComponentKeysPresent()) + ")";
    return missing;
}

void ExpectNothingOfOurs(const inst::Roots& r) {
    // The application folder is removed by the batch after setup.exe ends, so this waits instead
    // of checking once.
    EXPECT_TRUE(WaitGone(r.app, kBatchTimeoutMs)) << "left in the application folder: "
                                                 << ::testing::PrintToString(Entries(r.app));
    EXPECT_FALSE(EntryExists());
    EXPECT_FALSE(PathExists(r.data)) << ::testing::PrintToString(Entries(r.data));
    // the documents folder keeps only what the configuration file does not
    // name: the sample's own text in it (and so the folder) stays
    EXPECT_EQ(Entries(r.docs), std::vector<std::string>{kDocsText});
    EXPECT_FALSE(PathExists(r.desktop + "Corvana.lnk"));
    EXPECT_FALSE(PathExists(r.group));
    EXPECT_EQ(ComponentKeysPresent(), 0);
    EXPECT_TRUE(WaitGone(TempPath() + "_del.bat", kBatchTimeoutMs));
    // the batch in the Windows folder's Temp went
    EXPECT_TRUE(WaitUntil([] { return BatchFolders().empty(); }, kBatchTimeoutMs, 100))
        << ::testing::PrintToString(BatchFolders());
}

std::vector<std::string> BatchFolders() {
    std::vector<std::string> left;
    const std::string temp = WindowsFolder() + "\\Temp\\";
    // 17 is the length of "Corvana II Setup "; an emptied folder is not listed, as Wine leaves it
    // behind.
    for (const std::string& e : Entries(temp))
        if (e.compare(0, 17, "Corvana II Setup ") == 0 && !Entries(temp + e).empty())
            left.push_back(e);
    return left;
}

std::vector<std::string> RepairRows(int runs) {
    std::vector<std::string> rows;
    SetupRun run(inst::Dist() + "setup.exe",
                 {inst::Dist() + "UnzDll.dll", inst::Dist() + "qptinst.ilb"});
    EXPECT_TRUE(run.StartAndWaitWindow("")) << run.Error();
    if (!run.Window())
        return rows;
    EXPECT_TRUE(run.Shown("Pg30"));
    // each run ends before the next starts and before the rows are read:
    // the click is sent and returns once the repair has run
    for (int i = 0; i < runs; ++i)
        EXPECT_TRUE(ClickAndWait(run.Control("LMDSpeedButton9"), 60000)) << "run " << i + 1;
    rows = ListRows(run.Control("RList"));
    // The rows are read before Btn2 closes the wizard, while RList still exists.
    EXPECT_TRUE(Click(run.Control("Btn2")));
    DWORD code = 1;
    EXPECT_TRUE(run.Proc().WaitExit(kExitTimeoutMs, &code));
    return rows;
}

std::string WindowsFolder() {
    char buf[MAX_PATH] = {};
    // When the buffer is too small the needed size comes back and the result is "".
    UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
    return std::string(buf, n < MAX_PATH ? n : 0);
}

bool WaitGone(const std::string& path, unsigned timeoutMs) {
    // Polls every 100 ms; any attribute failure, not only a missing path, counts as gone.
    return WaitUntil([&] { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
                     timeoutMs, 100);
}

// Both values are saved before they are overwritten, for the destructor to restore.
TempFolder::TempFolder(const std::string& folder) : tmp_(Env("TMP")), temp_(Env("TEMP")) {
    SetEnvironmentVariableA("TMP", folder.c_str());
    SetEnvironmentVariableA("TEMP", folder.c_str());
}

TempFolder::~TempFolder() {
    // An empty saved value deletes the variable, since nullptr removes it.
    SetEnvironmentVariableA("TMP", tmp_.empty() ? nullptr : tmp_.c_str());
    SetEnvironmentVariableA("TEMP", temp_.empty() ? nullptr : temp_.c_str());
}

} // namespace uninst
} // namespace e2e
