/*
 * Writes and reads Windows shell link files through the COM shell link object, using ANSI strings.
 * CreateShortcut builds the link path from folder, name and extension, removes any old link, fills
 * in the target, description, arguments, icon and working folder, and saves through the object's
 * IPersistFile. ReadShortcut loads a file the same way and copies each field out. Both need COM
 * initialised on the calling thread. Both pass the path through Wide and treat its empty result as
 * failure.
 */
#include "install/Shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include "product/Names.h"
#include "system/Files.h"

using Microsoft::WRL::ComPtr;

namespace install {

namespace {
// Converts in the ANSI code page into a MAX_PATH buffer. When the text with its terminator does
// not fit, or the conversion fails, the result is empty rather than cut short.
std::wstring Wide(const std::string& s) {
    wchar_t buf[MAX_PATH] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, buf, MAX_PATH)) return std::wstring();
    return buf;
}
} // namespace

LinkResult CreateShortcut(const std::string& folder, const std::string& target,
                          const std::string& linkName, const std::string& arguments) {
    const std::string linkPath = folder + "\\" + linkName + product::kLinkExtension;
    // The old link is removed before the target is checked, so a missing target leaves no stale
    // link behind.
    if (sys::IsFile(linkPath)) DeleteFileA(linkPath.c_str());
    if (!sys::IsFile(target)) return LinkResult::TargetMissing;

    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&link))))
        return LinkResult::NoShellLink;
    link->SetPath(target.c_str());
    link->SetDescription(linkName.c_str());
    link->SetArguments(arguments.c_str());
    link->SetIconLocation(target.c_str(), 0);
    link->SetWorkingDirectory(sys::FolderOf(target).c_str());

    ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file))) return LinkResult::SaveFailed;
    std::wstring wide = Wide(linkPath);
    // An empty path means Wide could not convert it, so the save is not tried.
    if (wide.empty()) return LinkResult::SaveFailed;
    HRESULT hr = file->Save(wide.c_str(), FALSE);
    // SaveCompleted is called whether or not Save succeeded; only Save's result decides the
    // outcome.
    file->SaveCompleted(wide.c_str());
    return SUCCEEDED(hr) ? LinkResult::Created : LinkResult::SaveFailed;
}

bool ReadShortcut(const std::string& linkPath, TLinkFields& f) {
    ComPtr<IShellLinkA> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&link))))
        return false;
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(&file))) return false;
    std::wstring wide = Wide(linkPath);
    if (wide.empty() || FAILED(file->Load(wide.c_str(), STGM_READ))) return false;
    // One buffer serves every field, and its first byte is cleared before each getter. That way a
    // getter that writes nothing yields an empty field instead of the previous one.
    char buf[MAX_PATH * 2] = {};
    // SLGP_RAWPATH returns the path as stored in the link, without expanding environment
    // variables.
    link->GetPath(buf, sizeof buf, nullptr, SLGP_RAWPATH);
    f.target = buf;
    buf[0] = 0;
    link->GetArguments(buf, sizeof buf);
    f.arguments = buf;
    buf[0] = 0;
    link->GetWorkingDirectory(buf, sizeof buf);
    f.workingFolder = buf;
    buf[0] = 0;
    link->GetDescription(buf, sizeof buf);
    f.description = buf;
    buf[0] = 0;
    // Stays -1 when the link gives no icon index.
    int index = -1;
    link->GetIconLocation(buf, sizeof buf, &index);
    f.iconPath = buf;
    f.iconIndex = index;
    return true;
}

} // namespace install
