#include "uninstall/SelfRemovalBatch.h"

namespace uninstall {

namespace {

// A path in double quotation marks, with every percent sign doubled.
std::string Quoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}

} // namespace

SelfRemovalPaths FormSelfRemovalPaths(const std::string& exeDir, const std::string& tempDir) {
    SelfRemovalPaths p;
    p.Target = exeDir + kTargetFileName;
    size_t cut = exeDir.find_last_of('\\');
    p.DirToRemove = cut == std::string::npos ? exeDir : exeDir.substr(0, cut);
    p.BatchPath = tempDir + kBatchFileName;
    return p;
}

bool FitsPathLimit(const SelfRemovalPaths& p) {
    return p.Target.size() < kBatchPathLimit && p.DirToRemove.size() < kBatchPathLimit &&
           p.BatchPath.size() < kBatchPathLimit;
}

std::string SelfRemovalBatchText(const SelfRemovalPaths& p) {
    const std::string target = Quoted(p.Target);
    const std::string tries = std::to_string(kBatchTries);
    return "set corvana_tries=0\r\n"
           ":Repeat\r\n"
           "attrib -r " + target + "\r\n"
           "del " + target + "\r\n"
           "if not exist " + target + " goto Removed\r\n"
           "set /a corvana_tries=corvana_tries+1\r\n"
           "if %corvana_tries% geq " + tries + " goto Removed\r\n"
           "ping -n 2 127.0.0.1 >nul\r\n"
           "goto Repeat\r\n"
           ":Removed\r\n"
           "rmdir " + Quoted(p.DirToRemove) + "\r\n"
           "del " + Quoted(p.BatchPath) + " /Q";
}

} // namespace uninstall
