/*
 * Turns the build's path macros into Windows paths and gives the sample tests small file, folder
 * and process helpers. Each path goes through WinePath, and folder getters add a final backslash
 * so callers append file names directly. FreshFolder makes a distinct folder per call, and
 * RunAndWait reports a child's exit code only when it ended in time.
 */
#include "SampleTestSupport.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace sampletest {

namespace {

// Slashes become backslashes, then a path without a drive gets "Z:": "/b/files" turns into
// "Z:\b\files", while "C:/x" stays "C:\x". Only a colon in the second character counts as a drive.
std::string WinePath(std::string p) {
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.size() >= 2 && p[1] == ':')
        return p;
    return "Z:" + p;
}

}  // namespace

std::string FilesDir() { return WinePath(SAMPLE_FILES_DIR) + "\\"; }
std::string VariantsDir() { return WinePath(SAMPLE_VARIANTS_DIR) + "\\"; }
// No final backslash here, since this names a program and not a folder.
std::string CallEntryExe() { return WinePath(SAMPLE_CALL_ENTRY_EXE); }
std::string PagesDir() { return WinePath(SAMPLE_HELP_PAGES_DIR) + "\\"; }

std::string FreshFolder(const std::string& name) {
    // Shared by every call in the process: the first call with "out" in process 1234 gives
    // C:\sample-tests\out-1234-1\.
    static int counter = 0;
    const std::string root = "C:\\sample-tests\\";
    // The result is ignored, so a root left from an earlier run is fine.
    CreateDirectoryA(root.c_str(), nullptr);
    std::string folder =
        root + name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + "\\";
    // CreateDirectoryA fails on an existing folder too, so a leftover folder also yields empty
    // text.
    return CreateDirectoryA(folder.c_str(), nullptr) ? folder : std::string();
}

// Folders count as existing too, since any attributes will do.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAll(const std::string& path) {
    // Binary mode keeps bytes as they are; a file that cannot be opened gives empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    return static_cast<bool>(out.flush());
}

// The folder must end in a backslash, because "*" is appended directly.
std::string ListFolder(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    std::vector<std::string> names;
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n != "." && n != "..")
                names.push_back(n);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    // Sorted and joined by single spaces: "b a" comes back as "a b"; an empty or missing folder
    // gives "".
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& n : names)
        all += (all.empty() ? "" : " ") + n;
    return all;
}

bool RunAndWait(const std::string& commandLine, DWORD timeoutMs, DWORD* exitCode) {
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessA may write into its command line, so it gets a writable, zero-ended copy.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back('\0');
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // On timeout the child is ended with code 1 and *exitCode is left as it was.
    bool ended = WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
    if (ended)
        GetExitCodeProcess(pi.hProcess, exitCode);
    else
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ended;
}

}  // namespace sampletest
