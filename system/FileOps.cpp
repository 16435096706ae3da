/*
 * Deletes names without following links. OpenEntry opens the name itself and sorts it as Missing,
 * Link, Own or Elsewhere by its attributes and by comparing the handle's final path with the named
 * one. DeleteOpenedEntry then marks that same handle for deletion, so no second lookup by path can
 * reach another target. DeleteFileNoFollow and RemoveDirectoryNoFollow share DeleteNoFollow, which
 * also refuses a folder named as a file or the reverse.
 */
#include "system/FileOps.h"

#include "system/NewerApi.h"

#include <vector>

namespace sys {

const char* EntryKindText(EntryKind k) {
    switch (k) {
    case EntryKind::Missing: return "missing";
    case EntryKind::Own: return "own entry";
    case EntryKind::Link: return "link";
    case EntryKind::Elsewhere: return "leads elsewhere";
    }
    return "?";
}

const char* DeleteResultText(DeleteResult r) {
    switch (r) {
    case DeleteResult::Deleted: return "deleted";
    case DeleteResult::LinkRemoved: return "link removed";
    case DeleteResult::Missing: return "missing";
    case DeleteResult::Kept: return "kept (leads elsewhere)";
    case DeleteResult::Failed: return "failed";
    }
    return "?";
}

std::wstring Widen(const std::string& ansi) {
    // An empty string returns at once; a failed conversion also yields an empty result rather than
    // an error.
    if (ansi.empty())
        return {};
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), nullptr, 0);
    std::wstring w(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), &w[0], n);
    return w;
}

namespace {

// "\\?\C:\a\\b\" -> "C:\a\b": no long-path prefix, no doubled or trailing
// backslash (a drive root keeps its own).
std::wstring Canonical(std::wstring p) {
    if (p.compare(0, 4, L"\\\\?\\") == 0)
        p.erase(0, 4);
    std::wstring out;
    out.reserve(p.size());
    for (size_t i = 0; i < p.size(); ++i) {
        // Forward slashes count as backslashes, so "C:/a" and "C:\a" compare equal.
        wchar_t c = p[i] == L'/' ? L'\\' : p[i];
        if (c == L'\\' && !out.empty() && out.back() == L'\\')
            continue;
        out += c;
    }
    while (out.size() > 3 && out.back() == L'\\')
        out.pop_back();
    return out;
}

} // namespace

std::wstring FinalPath(HANDLE h) {
    return FinalPathOfHandle(h);
}

bool SamePathText(const std::wstring& a, const std::wstring& b) {
    std::wstring ca = Canonical(a), cb = Canonical(b);
    // An empty path, such as a FinalPath the system could not tell, never matches, so OpenEntry
    // then reports Elsewhere and nothing is deleted.
    if (ca.empty() || cb.empty())
        return false;
    return EqualIgnoringCase(ca, cb);
}

TOpenedEntry OpenEntry(const std::string& path, bool forDelete) {
    TOpenedEntry e;
    // DELETE lets DeleteOpenedEntry mark the entry through this handle, and the attribute-write
    // right lets it clear read-only first.
    const DWORD access = forDelete ? DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE
                                   : FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    // Sharing every access keeps the open from failing on an entry others hold open;
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all.
    e.Handle.reset(CreateFileA(path.c_str(), access,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr));
    if (!e.Handle) {
        e.Detail = GetLastError();
        return e;
    }
    // A handle whose attributes cannot be read is dropped, so the entry stays Missing and Detail
    // holds that error.
    if (!HandleAttributes(e.Handle.get(), e.Attributes)) {
        e.Detail = GetLastError();
        e.Handle.reset();
        return e;
    }
    // A reparse point is reported as Link without comparing paths, since the handle is the link
    // itself.
    if (e.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        e.Kind = EntryKind::Link;
        return e;
    }
    // A plain entry must sit exactly where we named it; anything else means
    // a link was followed on the way.
    std::wstring real = FinalPath(e.Handle.get());
    e.Kind = SamePathText(real, Widen(path)) ? EntryKind::Own : EntryKind::Elsewhere;
    return e;
}

bool DeleteOpenedEntry(const TOpenedEntry& entry, bool clearAttributes) {
    // Refuses Missing and Elsewhere entries and any entry without a handle.
    if (!entry.Handle || (entry.Kind != EntryKind::Own && entry.Kind != EntryKind::Link))
        return false;
    // A failure to clear the attributes is ignored; the deletion is still tried and its result
    // returned.
    if (clearAttributes && entry.Kind == EntryKind::Own)
        SetHandleAttributes(entry.Handle.get(), FILE_ATTRIBUTE_NORMAL);
    return MarkHandleForDeletion(entry.Handle.get());
}

namespace {

DeleteResult DeleteNoFollow(const std::string& path, bool folder) {
    TOpenedEntry e = OpenEntryForDelete(path);
    // Missing is exempt because its Attributes stay 0 and would always look like a file.
    if (e.Kind != EntryKind::Missing && e.IsDirectory() != folder)
        return DeleteResult::Failed;   // a folder where a file was named, or the reverse
    switch (e.Kind) {
    case EntryKind::Missing: return DeleteResult::Missing;
    case EntryKind::Elsewhere: return DeleteResult::Kept;
    case EntryKind::Link:
        return DeleteOpenedEntry(e, false) ? DeleteResult::LinkRemoved : DeleteResult::Failed;
    case EntryKind::Own: break;
    }
    // clearAttributes is !folder, so a file loses read-only and hidden before deletion while a
    // folder keeps its attributes.
    return DeleteOpenedEntry(e, !folder) ? DeleteResult::Deleted : DeleteResult::Failed;
}

} // namespace

DeleteResult DeleteFileNoFollow(const std::string& path) {
    return DeleteNoFollow(path, false);
}

DeleteResult RemoveDirectoryNoFollow(const std::string& path) {
    return DeleteNoFollow(path, true);
}

} // namespace sys
