// Runs every job of the wizard for real, like a user, and saves a screenshot
// (BMP) of every page and message box it meets:
//  1. the install road from the licence page to "Close" (with shots of Pg6
//     while the files are copied), then a list of where the install put the
//     files, the uninstall entry and the links; on the way, the codec-pack
//     download on Pg4 (the only road that shows it) against a local HTTP
//     server of the walk (the download tests' server, as the prefix's proxy),
//     which serves a test pack signed like setup.exe; the pack runs and says
//     so in a message box;
//  2. a repair (its rows shown in RList);
//  3. the uninstall as the "Uninstall" link starts it (the installed
//     setup.exe with "/u" in its own folder), the projects question answered
//     "Yes", and the batch that removes setup.exe and its folder afterwards;
// and at the end a summary of what the install created, what the uninstall
// removed and what it kept, with why. Used by scripts/run.sh when there is
// no display to show the wizard on.
//
//   e2e_walk.exe <dist folder> <screenshot folder>
//
// The dist folder holds setup.exe, UnzDll.dll and qptinst.ilb; they are
// copied into a fresh folder under C:\ first. Exit code 0 when every page was
// reached and saved, 1 otherwise.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SetupDriver.h"
#include "ui/ControlIds.h"
#ifdef WALK_PACK
#include "DownloadTestSupport.h"
#endif

using namespace e2e;

namespace {

// The longest the wizard may work on one page (copying the files).
const unsigned kWorkTimeoutMs = 180000;

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : "+") + x;
    return s;
}

// A screenshot of a window (null: the screen) once it has finished
// painting: taken again until two in a row agree (at most 3 s).
bool SettledScreenshot(HWND window, const std::string& path) {
    bool ok = false;
    std::string last;
    WaitUntil(
        [&] {
            ok = SaveScreenshot(window, path);
            std::string now = ok ? ReadText(path) : std::string();
            bool same = ok && !last.empty() && now == last;
            last = now;
            return same || !ok;
        },
        3000);
    return ok;
}

class Walker {
public:
    Walker(std::string dist, std::string shots) : dist_(std::move(dist)), shots_(std::move(shots)) {
        if (!dist_.empty() && dist_.back() != '\\') dist_ += '\\';
        if (!shots_.empty() && shots_.back() != '\\') shots_ += '\\';
    }

    int Run() {
        if (!MakeDirs(shots_)) return Fail("cannot make " + shots_);
        Install();
        PrintInstalled();
        created_ = Traces();
        Repair();
        UninstallByLink();
        PrintSummary();
        std::printf("walk: %d screenshot(s), %d problem(s)\n", shots_taken_, problems_);
        return problems_ == 0 ? 0 : 1;
    }

private:
    std::vector<std::string> Files() const {
        return {dist_ + "setup.exe", dist_ + "UnzDll.dll", dist_ + "qptinst.ilb"};
    }

    int Fail(const std::string& why) {
        std::printf("walk: PROBLEM: %s\n", why.c_str());
        ++problems_;
        return 1;
    }

    // Screenshot of the wizard window (and any message box over it); a
    // settled page once it has finished painting.
    void Shot(SetupRun& run, const std::string& label, bool settled = true) {
        char name[96];
        std::snprintf(name, sizeof name, "%02d-%s.bmp", ++shots_taken_, label.c_str());
        HWND target = MessageBoxes(run.Proc().Pid()).empty() ? run.Window() : nullptr;
        bool ok = settled ? SettledScreenshot(target, shots_ + name)
                          : SaveScreenshot(target, shots_ + name);
        if (!ok) {
            Fail("screenshot " + std::string(name) + " failed");
            return;
        }
        std::printf("walk: %-28s %s\n", label.c_str(), name);
        NoteInvisibleTexts(run);
    }

    // A control that is shown and has a text but no area cannot be read by
    // the user: worth a note.
    static void NoteInvisibleTexts(SetupRun& run) {
        for (HWND h : Descendants(run.Window())) {
            RECT r;
            if (!IsShown(h) || !GetWindowRect(h, &r)) continue;
            if (r.right > r.left && r.bottom > r.top) continue;
            std::string text = TextOf(h);
            if (text.empty()) continue;
            const char* name = nullptr;
            int id = ControlId(h);
            for (const auto& e : ui::kControlIds)
                if (e.id == id) name = e.name;
            std::printf("walk: note: %s \"%s\" is shown but has no area (%ldx%ld)\n",
                        name ? name : ClassOf(h).c_str(), text.c_str(), r.right - r.left,
                        r.bottom - r.top);
        }
    }

    // What the wizard shows: visible pages, Btn1's caption when visible.
    static std::string Signature(SetupRun& run) {
        HWND btn1 = run.Control("Btn1");
        return Join(run.VisiblePages()) + (IsShown(btn1) ? "|" + TextOf(btn1) : "|");
    }

    // Waits until the wizard has left `before` (or a message box shows, or
    // the program ends), then until what it shows stays the same for a
    // while, so a page passed through inside one click is not mistaken for
    // the page it rests on.
    std::string Settle(SetupRun& run, const std::string& before,
                       unsigned changeTimeoutMs = kWindowTimeoutMs) {
        auto interrupted = [&] {
            return !run.Proc().Running() || !MessageBoxes(run.Proc().Pid()).empty();
        };
        WaitUntil([&] { return interrupted() || Signature(run) != before; }, changeTimeoutMs);
        std::string last = Signature(run);
        double since = NowMs();
        WaitUntil(
            [&] {
                if (interrupted()) return true;
                std::string now = Signature(run);
                if (now != last) {
                    last = now;
                    since = NowMs();
                }
                return NowMs() - since >= 600;
            },
            kWindowTimeoutMs);
        return last;
    }

    // Answers every message box with OK (or Yes), after a screenshot.
    bool HandleBoxes(SetupRun& run, const std::string& label) {
        bool any = false;
        for (int i = 0; i < 5; ++i) {
            HWND box = WaitMessageBox(run.Proc().Pid(), i == 0 ? 300 : 1500);
            if (!box) break;
            any = true;
            std::string text = MessageBoxText(box);
            std::printf("walk: message box: \"%s\"\n", text.c_str());
            Shot(run, label + "-message");
            if (!PressDialogButton(box, "OK") && !PressDialogButton(box, "Yes")) {
                Fail("cannot answer the message box \"" + text + "\"");
                return any;
            }
            WaitUntil([&] { return !IsWindow(box); }, kBoxTimeoutMs);
        }
        return any;
    }

    void Install() {
        SetupRun run(SetupPath(), Files());
        if (!run.Ready()) {
            Fail(run.Error());
            return;
        }
        if (!run.StartAndWaitWindow("/i")) {
            Fail("install: " + run.Error());
            return;
        }
        std::string state = Settle(run, std::string());
        // Follow Btn1 while the wizard offers it, a screenshot before each
        // click, up to "Close" on the last page.
        for (int step = 0; step < 12 && run.Proc().Running(); ++step) {
            const std::string pages = Join(run.VisiblePages());
            HWND btn1 = run.Control("Btn1");
            std::string caption = TextOf(btn1);
            if (pages.find('+') != std::string::npos)
                Fail("install: more than one page visible: " + pages);
#ifdef WALK_PACK
            if (pages == "Pg4" && !downloaded_) {
                downloaded_ = true;
                Download(run);
            }
#endif
            Shot(run, "install-" + pages + (IsShown(btn1) ? "-" + Plain(caption) : ""));
            if (!IsShown(btn1) && !run.Shown("Btn2")) {
                // both buttons hidden: the wizard is at work (copying);
                // wait for the page it moves on to
                WatchCopy(run);
                std::string next = Settle(run, state, kWorkTimeoutMs);
                HandleBoxes(run, "install-" + pages);
                if (!run.Proc().Running()) {
                    std::printf("walk: setup.exe ended during the work\n");
                    return;
                }
                if (next == state) {
                    Fail("install: the work on " + pages + " did not finish");
                    break;
                }
                state = Settle(run, std::string());
                continue;
            }
            if (IsShown(btn1) && caption == "Close") {
                // the last page: "Close" ends the program
                DWORD code = 1;
                if (!Click(btn1) || !run.Proc().WaitExit(kExitTimeoutMs, &code))
                    Fail("install: \"Close\" did not end setup.exe");
                else if (code != 0)
                    Fail("install: exit code " + std::to_string(code) + " after \"Close\"");
                else
                    std::printf("walk: \"Close\" ended setup.exe with exit code 0\n");
                break;
            }
            if (!IsShown(btn1)) break;
            if (!Click(btn1)) {
                Fail("install: cannot click \"" + caption + "\" on " + pages);
                break;
            }
            if (caption == "Install" || caption == "Update") {
                // the copy runs at once: its page is shot while it works
                WatchCopy(run);
                if (!run.Shown("Pg7") && !run.Shown("Pg6")) Fail("install: no copy page after \"" + caption + "\"");
            }
            std::string next = Settle(run, state);
            if (HandleBoxes(run, "install-" + pages)) {
                if (!run.Proc().Running()) {
                    std::printf("walk: setup.exe ended after the message box\n");
                    return;
                }
                next = Settle(run, std::string());
            }
            if (next == state && run.Proc().Running()) {
                Fail("install: \"" + caption + "\" on " + pages + " led nowhere");
                break;
            }
            state = next;
        }
        Close(run, "install");
    }

    // The text a control holds, read without a message: the wizard does
    // not answer messages between two files.
    static std::string StoredText(HWND h) {
        wchar_t buf[256] = {};
        if (!h) return std::string();
        GetWindowTextW(h, buf, 256);
        return Narrow(buf);
    }

    // While Pg6 shows, shoots it twice: once the bar has moved ("k/n" with k
    // of at least 1) and again past two thirds of the entries.
    void WatchCopy(SetupRun& run) {
        int shots = 0;
        HWND info2 = run.Control("Info2");
        WaitUntil(
            [&] {
                if (!run.Proc().Running() || run.Shown("Pg7") ||
                    !MessageBoxes(run.Proc().Pid()).empty())
                    return true;
                if (!run.Shown("Pg6") || shots == 2) return false;
                std::string progress = StoredText(info2);
                size_t slash = progress.find('/');
                if (slash == std::string::npos || slash == 0) return false;
                int done = std::atoi(progress.c_str()), count = std::atoi(progress.c_str() + slash + 1);
                if ((shots == 0 && done >= 1) || (shots == 1 && count > 0 && done * 3 >= count * 2)) {
                    Shot(run, "install-Pg6-copying-" + std::to_string(done) + "-of-" +
                                  std::to_string(count), false);
                    ++shots;
                }
                return false;
            },
            kWorkTimeoutMs, 2);
        if (shots == 0) std::printf("walk: note: the copy ended before its progress could be shot\n");
    }

    // Where the install put everything, as this prefix holds it.
    void PrintInstalled() {
        struct Root {
            const char* what;
            int csidl;
            const char* name;
        };
        const Root roots[] = {{"application", CSIDL_PROGRAM_FILES, "Corvana II"},
                              {"documents", CSIDL_COMMON_DOCUMENTS, "Norvex2"},
                              {"application data", CSIDL_COMMON_APPDATA, "Norvex2"},
                              {"desktop link", CSIDL_COMMON_DESKTOPDIRECTORY, "Corvana.lnk"},
                              {"program group", CSIDL_COMMON_PROGRAMS, "Corvana II"}};
        std::printf("walk: where the install put the files:\n");
        for (const Root& r : roots) {
            char base[MAX_PATH] = {};
            SHGetFolderPathA(nullptr, r.csidl, nullptr, SHGFP_TYPE_CURRENT, base);
            std::string path = std::string(base) + "\\" + r.name;
            DWORD a = GetFileAttributesA(path.c_str());
            std::printf("  %-17s %s%s\n", r.what, path.c_str(),
                        a == INVALID_FILE_ATTRIBUTES ? "  (missing)" : "");
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) List(path + "\\", "    ");
        }
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II", 0,
                          KEY_READ, &key) == ERROR_SUCCESS) {
            std::printf("  uninstall entry   HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II\n");
            char name[128], data[512];
            for (DWORD i = 0;; ++i) {
                DWORD nn = sizeof name, dn = sizeof data, type = 0;
                if (RegEnumValueA(key, i, name, &nn, nullptr, &type, reinterpret_cast<BYTE*>(data),
                                  &dn) != ERROR_SUCCESS)
                    break;
                if (type == REG_DWORD)
                    std::printf("    %-16s %lu\n", name, *reinterpret_cast<DWORD*>(data));
                else
                    std::printf("    %-16s %s\n", name, data);
            }
            RegCloseKey(key);
        } else {
            Fail("no uninstall entry after the install");
        }
    }

    static void List(const std::string& dir, const std::string& indent) {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return;
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                std::printf("%s%s\\\n", indent.c_str(), n.c_str());
                List(dir + n + "\\", indent + "  ");
            } else {
                std::printf("%s%-28s %10lu bytes\n", indent.c_str(), n.c_str(), fd.nFileSizeLow);
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }

    void Close(SetupRun& run, const std::string& mode) {
        if (!run.Proc().Running()) return;
        PressCloseBox(run.Window());
        DWORD code = 1;
        if (!run.Proc().WaitExit(kExitTimeoutMs, &code)) {
            Fail(mode + ": setup.exe did not close");
            run.Proc().Kill();
        } else if (code != 0) {
            Fail(mode + ": exit code " + std::to_string(code));
        }
    }

#ifdef WALK_PACK
    // ------------------------------------------------------------- download

    static HWND FrameControl(SetupRun& run, const char* name) {
        HWND frame = run.Control("DownloadFrame");
        return frame ? FindById(frame, ui::ControlIdByName(name)) : nullptr;
    }

    // On Pg4: "Download" in the frame, the information file and the pack
    // from the walk's server, the pack's own message box answered.
    void Download(SetupRun& run) {
        const std::string pack = WinePath(WALK_PACK);
        const std::string root = WinePath(WALK_TEST_ROOT);
        std::string error;
        // the build signed with its own test certificate: this prefix trusts
        // its root, as a machine of the maker's testers would
        if (!std::string(WALK_TEST_ROOT).empty() && !dltest::AddTestRoot(root, &error)) {
            Fail("download: " + error);
            return;
        }
        dltest::TestServer server("C:\\walk-server\\");
        if (!server.Ready() || !UseProxy(server.Port())) {
            Fail("download: no local server: " + server.Error());
            return;
        }
        std::string size = std::to_string(dltest::FileSize(pack));
        if (!server.PutFile("pack/klcodec.exe", pack) ||
            !server.Put("support/klite.php",
                        dltest::InfoFile("http://www.corvana-audio.example/pack/klcodec.exe",
                                         "127.0.0.1 (the walk's test server)",
                                         "Test codec pack", "klcodec.exe", size.c_str()))) {
            Fail("download: cannot fill the server's folder");
            return;
        }
        std::printf("walk: download: test server on 127.0.0.1:%d (the prefix's proxy)\n",
                    server.Port());
        Shot(run, "download-Pg4");
        HWND btn = FrameControl(run, "Btn");
        if (!btn || TextOf(btn) != "Download" || !Click(btn)) {
            Fail("download: no \"Download\" button in the frame");
            return;
        }
        // the pack's message box, or setup.exe's own when the download fails
        HWND packBox = nullptr;
        WaitUntil(
            [&] {
                packBox = FindWindowA("#32770", "Test codec pack");
                return packBox || !MessageBoxes(run.Proc().Pid()).empty();
            },
            60000, 100);
        if (!packBox) {
            std::vector<HWND> boxes = MessageBoxes(run.Proc().Pid());
            Fail("download: the pack did not run" +
                 (boxes.empty() ? std::string(" (no message)") : ": \"" + MessageBoxText(boxes[0]) + "\""));
            HandleBoxes(run, "download");
            return;
        }
        if (!SettledScreenshot(nullptr, shots_ + Name("download-pack-ran")))
            Fail("screenshot of the pack's message failed");
        std::string said = MessageBoxText(packBox);
        for (char& c : said)
            if (c == '\n') c = ' ';
        std::printf("walk: download: the pack says \"%s\"\n", said.c_str());
        PressDialogButton(packBox, "OK");
        WaitUntil([&] { return !IsWindow(packBox); }, kBoxTimeoutMs);
        HWND info2 = FrameControl(run, "Info2");
        if (!WaitUntil([&] { return TextOf(info2) == "Complete."; }, kWindowTimeoutMs))
            Fail("download: the frame does not say \"Complete.\"");
        std::printf("walk: download: the frame says \"%s\", %d request(s) to the server\n",
                    TextOf(info2).c_str(), (int)server.Requests().size());
        Shot(run, "download-Pg4-complete");
    }

    // The next screenshot's file name.
    std::string Name(const std::string& label) {
        char name[96];
        std::snprintf(name, sizeof name, "%02d-%s.bmp", ++shots_taken_, label.c_str());
        std::printf("walk: %-28s %s\n", label.c_str(), name);
        return name;
    }
#endif

    // ---------------------------------------------------------------- repair

    // The repair mode of a fresh copy of the dist folder (setup.exe without
    // arguments on an installed machine): "Repair" once, its rows shown.
    void Repair() {
        SetupRun run(SetupPath(), Files());
        if (!run.Ready() || !run.StartAndWaitWindow("")) {
            Fail("repair: " + run.Error());
            return;
        }
        Settle(run, std::string());
        if (!run.Shown("Pg30")) {
            Fail("repair: the wizard opened on " + Join(run.VisiblePages()) + ", not Pg30");
            Close(run, "repair");
            return;
        }
        Shot(run, "repair-Pg30");
        if (!Click(run.Control("LMDSpeedButton9")) || !Idle(run.Window())) {
            Fail("repair: \"Repair\" did not finish");
        } else {
            HandleBoxes(run, "repair");
            std::vector<std::string> rows = ListRows(run.Control("RList"));
            std::printf("walk: the repair's rows (%u):\n", (unsigned)rows.size());
            for (const std::string& r : rows) std::printf("    %s\n", r.c_str());
            if (rows.empty()) Fail("repair: no rows in RList");
            Shot(run, "repair-Pg30-rows");
        }
        Close(run, "repair");
    }

    // true once the program answers messages again (its handler has returned)
    static bool Idle(HWND window) {
        DWORD_PTR r = 0;
        return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_BLOCK, kWorkTimeoutMs, &r) != 0;
    }

    // ------------------------------------------------------------- uninstall

    // The "Uninstall" link: the installed setup.exe, "/u", in its own folder.
    void UninstallByLink() {
        const std::string app = Folder(CSIDL_PROGRAM_FILES) + "\\Corvana II";
        const std::string exe = app + "\\setup.exe";
        Process p;
        if (!p.Start(exe, "/u", "")) {
            Fail("uninstall: cannot start " + exe + ": " + p.Error());
            return;
        }
        HWND window = FindTopWindow(p.Pid(), kWizardTitle, kWindowTimeoutMs);
        if (!window) {
            Fail("uninstall: no wizard window");
            p.Kill();
            return;
        }
        WaitVisibleByName(window, "Pg10", kWindowTimeoutMs);
        HWND btn1 = WaitVisibleByName(window, "Btn1", kWindowTimeoutMs);
        if (!IsShown(FindByName(window, "Pg10")) || TextOf(btn1) != "Uninstall") {
            Fail("uninstall: Pg10 with \"Uninstall\" is not shown");
            p.Kill();
            return;
        }
        ShotOf(window, p.Pid(), "uninstall-Pg10");
        if (!Click(btn1)) {
            Fail("uninstall: cannot click \"Uninstall\"");
            p.Kill();
            return;
        }
        HWND box = WaitMessageBox(p.Pid(), kBoxTimeoutMs);
        if (!box) {
            Fail("uninstall: no question about the projects");
        } else {
            std::string text = MessageBoxText(box);
            for (char& c : text)
                if (c == '\n') c = ' ';
            std::printf("walk: question: \"%s\" -> Yes\n", text.c_str());
            ShotOf(window, p.Pid(), "uninstall-Pg10-question");
            if (!PressDialogButton(box, "Yes")) Fail("uninstall: cannot answer \"Yes\"");
        }
        DWORD code = 1;
        if (!p.WaitExit(kWorkTimeoutMs, &code)) {
            Fail("uninstall: setup.exe /u did not end");
            p.Kill();
            return;
        }
        std::printf("walk: setup.exe /u ended with exit code %lu\n", code);
        if (code != 0) Fail("uninstall: exit code " + std::to_string(code));
        // the batch in the temporary folder removes setup.exe and its folder
        // once setup.exe has ended
        double start = NowMs();
        bool gone = WaitUntil([&] { return GetFileAttributesA(app.c_str()) == INVALID_FILE_ATTRIBUTES; },
                              30000, 100);
        if (gone)
            std::printf("walk: the batch removed %s and its folder %.1f s after setup.exe ended\n",
                        exe.c_str(), (NowMs() - start) / 1000);
        else
            Fail("uninstall: " + app + " is still there 30 s after setup.exe ended");
    }

    // A screenshot while a program other than a SetupRun shows its window.
    void ShotOf(HWND window, DWORD pid, const std::string& label) {
        char name[96];
        std::snprintf(name, sizeof name, "%02d-%s.bmp", ++shots_taken_, label.c_str());
        bool ok = SettledScreenshot(MessageBoxes(pid).empty() ? window : nullptr, shots_ + name);
        if (!ok)
            Fail("screenshot " + std::string(name) + " failed");
        else
            std::printf("walk: %-28s %s\n", label.c_str(), name);
    }

    // --------------------------------------------------------------- summary

    static std::string Folder(int csidl) {
        char base[MAX_PATH] = {};
        SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, base);
        return base;
    }

    // Every trace of the install: the files and folders below its roots,
    // the links and the uninstall entry (folders end with a backslash).
    static std::vector<std::string> Traces() {
        std::vector<std::string> out;
        for (const std::string& root :
             {Folder(CSIDL_PROGRAM_FILES) + "\\Corvana II\\", Folder(CSIDL_COMMON_DOCUMENTS) + "\\Norvex2\\",
              Folder(CSIDL_COMMON_APPDATA) + "\\Norvex2\\", Folder(CSIDL_COMMON_PROGRAMS) + "\\Corvana II\\"})
            if (GetFileAttributesA(root.c_str()) != INVALID_FILE_ATTRIBUTES) {
                out.push_back(root);
                Collect(root, out);
            }
        std::string desktopLink = Folder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Corvana.lnk";
        if (GetFileAttributesA(desktopLink.c_str()) != INVALID_FILE_ATTRIBUTES)
            out.push_back(desktopLink);
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEntryKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            out.push_back(std::string("HKLM\\") + kEntryKey);
        }
        return out;
    }

    static void Collect(const std::string& dir, std::vector<std::string>& out) {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return;
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                out.push_back(dir + n + "\\");
                Collect(dir + n + "\\", out);
            } else {
                out.push_back(dir + n);
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }

    // Why the uninstall keeps what it keeps.
    static const char* WhyKept(const std::string& path) {
        const std::string docs = Folder(CSIDL_COMMON_DOCUMENTS) + "\\Norvex2\\";
        if (path == docs + "demo-notes.txt")
            return "the configuration file does not name it, so it is not the uninstall's to remove";
        if (path == docs)
            return "it still holds a file the uninstall does not remove";
        return "UNEXPECTED: the uninstall should have removed it";
    }

    void PrintSummary() {
        std::vector<std::string> now = Traces();
        std::vector<std::string> removed, kept;
        for (const std::string& t : created_)
            (std::find(now.begin(), now.end(), t) == now.end() ? removed : kept).push_back(t);
        std::printf("\nSummary\n");
        std::printf("  the install created %u files, folders, links and entries; the repair "
                    "and the uninstall ran on them\n", (unsigned)created_.size());
        std::printf("  removed by the uninstall (%u):\n", (unsigned)removed.size());
        for (const std::string& t : removed) std::printf("    %s\n", t.c_str());
        std::printf("  kept (%u):\n", (unsigned)kept.size());
        for (const std::string& t : kept) {
            const char* why = WhyKept(t);
            std::printf("    %s: %s\n", t.c_str(), why);
            if (std::strncmp(why, "UNEXPECTED", 10) == 0) Fail("left behind: " + t);
        }
        if (created_.empty()) Fail("the install left nothing to remove");
    }

    std::string SetupPath() const { return dist_ + "setup.exe"; }

    static std::string Plain(const std::string& s) {
        std::string out;
        for (char c : s)
            if (isalnum((unsigned char)c)) out += c;
        return out;
    }

    static constexpr const char* kEntryKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvana II";

    std::string dist_, shots_;
    std::vector<std::string> created_;
    bool downloaded_ = false;
    int shots_taken_ = 0, problems_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e_walk.exe <dist folder> <screenshot folder>\n");
        return 2;
    }
    UseWizardControlNames();
    return Walker(WinePath(argv[1]), WinePath(argv[2])).Run();
}
