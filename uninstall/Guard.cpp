/*
 * Decides from path texts alone what the uninstall may delete, without touching the file system.
 * ComparablePath turns a full local path into one lower-case, backslash-separated form, and every
 * other check works on those forms. IsStrictlyInside compares by prefix plus a following
 * backslash. CheckInstallLocation runs a fixed order of exact, normalised and containment tests
 * against the resolved protected folders, while IsInsideOwnFolders and NamesOrContains judge paths
 * read from the configuration file.
 */
#include "uninstall/Guard.h"

#include "product/Names.h"

namespace uninstall {

using product::Code;

namespace {

// the folders an install location must lie in, or never in
const int kCsidlWindows = 0x24;
const int kCsidlProgramFiles = 0x26;
const int kCsidlProgramFilesX86 = 0x2A;
const int kCsidlProfiles = 0x3E;
const int kCsidlProfile = 0x28;

// Folds only ASCII upper-case letters; bytes of other characters pass unchanged, so spellings that
// differ only in non-ASCII case stay different.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

// Example: "C:/Program Files//App. \" gives "c:\program files\app". The doubled slash ends an
// empty name, which adds nothing, and "App. " loses its dot and blank.
std::string ComparablePath(const std::string& path) {
    if (path.size() < 3 || !IsLetter(path[0]) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
        return {};
    std::string out;
    out += FoldAscii(path[0]);
    out += ":\\";
    std::string name;
    auto endName = [&]() -> bool {
        // Windows drops trailing dots and blanks of a name: "Windows. " is "Windows"
        if (name == "." || name == "..")
            return false;
        while (!name.empty() && (name.back() == '.' || name.back() == ' '))
            name.pop_back();
        if (!name.empty()) {
            // Right after "c:\" no second backslash is added, so the first name joins the drive's
            // own one.
            if (out.back() != '\\')
                out += '\\';
            out += name;
        }
        name.clear();
        return true;
    };
    for (size_t i = 3; i < path.size(); ++i) {
        char c = path[i];
        if (c == '\\' || c == '/') {
            if (!endName())
                return {};
            continue;
        }
        if (c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            return {};
        name += FoldAscii(c);
    }
    if (!endName())
        return {};
    return out;
}

bool IsDriveRoot(const std::string& comparable) { return comparable.size() == 3; }

bool IsStrictlyInside(const std::string& path, const std::string& folder) {
    std::string p = ComparablePath(path), f = ComparablePath(folder);
    if (p.empty() || f.empty() || p.size() <= f.size())
        return false;
    if (p.compare(0, f.size(), f) != 0)
        return false;
    // "c:\" ends with its backslash; any other folder needs one after it
    return IsDriveRoot(f) || p[f.size()] == '\\';
}

Code CheckInstallLocation(const std::string& location, const ProtectedPaths& protectedPaths,
                               bool fixedDrive) {
    if (location.size() < 3)
        return Code::LocationNotOwn;
    // A protected path that is missing because the vector is shorter than the table reads as
    // empty, and an empty one matches and contains nothing.
    auto protectedPath = [&](size_t i) -> const std::string& {
        static const std::string none;
        return i < protectedPaths.size() ? protectedPaths[i] : none;
    };
    // the exact texts first, in the order of the list
    for (size_t i = 0; i < 3 && i < kProtectedFolderCount; ++i)
        if (location == protectedPath(i))
            return kProtectedFolders[i].Code;

    std::string loc = ComparablePath(location);
    // A text that is no full local path, or a bare drive root such as "d:\", is refused before any
    // table check.
    if (loc.empty() || IsDriveRoot(loc))
        return Code::LocationNotOwn;
    for (size_t i = 0; i < kProtectedFolderCount; ++i) {
        std::string p = ComparablePath(protectedPath(i));
        if (!p.empty() && p == loc)
            return kProtectedFolders[i].Code;
    }
    // The arguments are reversed here: the location is refused when a protected folder lies below
    // it, e.g. location "c:\data" with a protected folder resolved as "c:\data\docs".
    for (size_t i = 0; i < kProtectedFolderCount; ++i)
        if (IsStrictlyInside(protectedPath(i), loc))
            return Code::LocationNotOwn;

    // only where an install can have put it
    bool inProgramFiles = false;
    for (size_t i = 0; i < kProtectedFolderCount; ++i) {
        const int csidl = kProtectedFolders[i].Csidl;
        const std::string& folder = protectedPath(i);
        if (folder.empty())
            continue;
        if ((csidl == kCsidlWindows || csidl == kCsidlProfiles || csidl == kCsidlProfile) &&
            IsStrictlyInside(loc, folder))
            return Code::LocationNotOwn;
        if ((csidl == kCsidlProgramFiles || csidl == kCsidlProgramFilesX86) &&
            IsStrictlyInside(loc, folder))
            inProgramFiles = true;
    }
    // Example: "d:\program files\app" with program files at "d:\program files" passes only when
    // fixedDrive is true as well.
    if (!inProgramFiles || !fixedDrive)
        return Code::LocationNotOwn;
    return Code::Ok;
}

OwnFolders OwnFoldersFrom(const std::string& commonDocuments, const std::string& commonAppData) {
    OwnFolders own;
    if (!commonDocuments.empty())
        own.Documents = commonDocuments + "\\" + product::kDataFolderName;
    if (!commonAppData.empty())
        own.ApplicationData = commonAppData + "\\" + product::kDataFolderName;
    return own;
}

bool IsInsideOwnFolders(const std::string& path, const OwnFolders& own) {
    for (const std::string* folder : {&own.Documents, &own.ApplicationData}) {
        std::string f = ComparablePath(*folder);
        // An unresolved own folder, or one that normalises to a drive root, is skipped so that it
        // cannot widen what may be removed.
        if (f.empty() || IsDriveRoot(f))
            continue;
        if (IsStrictlyInside(path, *folder))
            return true;
    }
    return false;
}

bool NamesOrContains(const std::string& path, const std::string& folder) {
    const std::string p = ComparablePath(path), f = ComparablePath(folder);
    if (p.empty() || f.empty())
        return false;
    // True when both name the same folder or folder lies strictly below path; a path inside folder
    // gives false.
    return p == f || IsStrictlyInside(folder, path);
}

} // namespace uninstall
