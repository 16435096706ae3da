// Walks the wizard page by page like a user and saves a screenshot (BMP) of
// every page and message box it meets: the install road from the licence
// page to "Close" (with shots of Pg6 while the files are copied), then the
// start pages of the uninstall and the repair mode. Afterwards it lists
// where the install put the files, the uninstall entry and the links. Used
// by scripts/run.sh when there is no display to show the wizard on.
//
//   e2e_walk.exe <dist folder> <screenshot folder>
//
// The dist folder holds setup.exe, UnzDll.dll and qptinst.ilb; they are
// copied into a fresh folder under C:\ first. Exit code 0 when every page was
// reached and saved, 1 otherwise.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SetupDriver.h"
#include "ui/ControlIds.h"

using namespace e2e;

namespace {

// The longest the wizard may work on one page (copying the files).
const unsigned kWorkTimeoutMs = 180000;

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : "+") + x;
    return s;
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
        Mode("uninstall", "/u");
        Mode("repair", "");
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

    // Screenshot of the wizard window (and any message box over it).
    // A settled page is taken once it has finished painting: once two
    // captures in a row agree (at most 3 s).
    void Shot(SetupRun& run, const std::string& label, bool settled = true) {
        char name[96];
        std::snprintf(name, sizeof name, "%02d-%s.bmp", ++shots_taken_, label.c_str());
        HWND target = run.Window();
        std::vector<HWND> boxes = MessageBoxes(run.Proc().Pid());
        auto capture = [&] {
            return boxes.empty() ? SaveScreenshot(target, shots_ + name)
                                 : SaveScreenshot(nullptr, shots_ + name);
        };
        bool ok = capture();
        std::string last = ok ? ReadText(shots_ + name) : std::string();
        if (ok && settled)
            WaitUntil(
                [&] {
                    ok = capture();
                    std::string now = ok ? ReadText(shots_ + name) : std::string();
                    bool same = !ok || now == last;
                    last = now;
                    return same;
                },
                3000);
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

    void Mode(const std::string& mode, const std::string& args) {
        SetupRun run(SetupPath(), Files());
        if (!run.Ready() || !run.StartAndWaitWindow(args)) {
            Fail(mode + ": " + run.Error());
            return;
        }
        Settle(run, std::string());
        Shot(run, mode + "-" + Join(run.VisiblePages()));
        Close(run, mode);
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

    std::string SetupPath() const { return dist_ + "setup.exe"; }

    static std::string Plain(const std::string& s) {
        std::string out;
        for (char c : s)
            if (isalnum((unsigned char)c)) out += c;
        return out;
    }

    std::string dist_, shots_;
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
