/*
 * Produces the batch text, its paths and the interpreter's command line, as plain strings.
 * FormSelfRemovalPaths derives the five paths from the program file, the batch folder and the
 * system folder, and FitsPathLimit checks each of them before SelfRemovalBatchText quotes them
 * into the script.
 */
#include "uninstall/SelfRemovalBatch.h"

namespace uninstall {

namespace {

// A path in double quotation marks, with every percent sign doubled.
std::string Quoted(const std::string& path) {
    // Inside a batch file "%%" reads as one literal percent sign, so a path holding "%" is not
    // taken as a variable.
    std::string out = "\"";
    for (char c : path) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}

std::string WithoutTrailingSlash(const std::string& folder) {
    if (!folder.empty() && folder.back() == '\\')
        return folder.substr(0, folder.size() - 1);
    return folder;
}

} // namespace

SelfRemovalPaths FormSelfRemovalPaths(const std::string& exePath, const std::string& batchFolder,
                                      const std::string& systemDir) {
    SelfRemovalPaths p;
    p.Target = exePath;
    size_t cut = exePath.find_last_of('\\');
    // The folder is the text before the last backslash, e.g. "c:\app\setup.exe" gives "c:\app".
    p.DirToRemove = cut == std::string::npos ? exePath : exePath.substr(0, cut);
    p.BatchPath = batchFolder + kBatchFileName;
    p.BatchFolder = WithoutTrailingSlash(batchFolder);
    p.Ping = systemDir + "ping.exe";
    return p;
}

bool FitsPathLimit(const SelfRemovalPaths& p) {
    for (const std::string* s : {&p.Target, &p.DirToRemove, &p.BatchPath, &p.BatchFolder, &p.Ping})
        if (s->size() >= kBatchPathLimit)
            return false;
    return true;
}

std::string SelfRemovalBatchText(const SelfRemovalPaths& p) {
    const std::string target = Quoted(p.Target);
    const std::string tries = std::to_string(kBatchTries);
    // The script retries the delete up to kBatchTries times, pausing with two pings to the local
    // host (about a second) while the running program still holds its file. It then removes the
    // emptied application folder and finally deletes itself and its folder on one line.
    return "set corvana_tries=0\r\n"
           ":Repeat\r\n"
           "del /f /q " + target + "\r\n"
           "if not exist " + target + " goto Removed\r\n"
           "set /a corvana_tries=corvana_tries+1\r\n"
           "if %corvana_tries% geq " + tries + " goto Removed\r\n" +
           Quoted(p.Ping) + " -n 2 127.0.0.1 >nul\r\n"
           "goto Repeat\r\n"
           ":Removed\r\n"
           "rmdir " + Quoted(p.DirToRemove) + "\r\n"
           "del /f /q " + Quoted(p.BatchPath) + " & rmdir " + Quoted(p.BatchFolder);
}

// Example: cmdExe "c:\windows\system32\cmd.exe" and batch "x.cmd" give
// "c:\windows\system32\cmd.exe" /d /e:on /v:off /c ""x.cmd"".
std::string SelfRemovalCommandLine(const std::string& cmdExe, const std::string& batch) {
    // /c takes the rest of the line; the outer quotation marks are removed
    // by the interpreter, the inner ones keep the path in one piece
    return "\"" + cmdExe + "\" /d /e:on /v:off /c \"\"" + batch + "\"\"";
}

} // namespace uninstall
