// The application's uninstall entry: the record of an installation in the
// system's list of programs, under the key and value names of
// product/Names.h. Detection of an earlier version reads its
// "DisplayVersion"; the uninstall reads "InstallLocation" and removes the key.
//
// The key is opened with full access and created when missing. A 32-bit
// program on 64-bit Windows writes it into the 32-bit registry view, where
// the list of programs looks for 32-bit programs (no view flags).
// Values, written in this order (existing ones overwritten, others left):
//   #   name               type       data
//   1   InstallLocation    REG_SZ     AppDir, with its final backslash
//   2   DisplayName        REG_SZ     "Corvana II"
//   3   DisplayIcon        REG_SZ     AppDir + "Norvex2.exe" (no icon index)
//   4   UninstallString    REG_SZ     AppDir + "setup.exe /u" (path not quoted)
//   5   DisplayVersion     REG_SZ     the archive's version, "major.minor.build"
//   6   Publisher          REG_SZ     "Dravik"
//   7   URLInfoAbout       REG_SZ     the maker's web-site address
//   8   HelpLink           REG_SZ     the same address
//   9   URLUpdateInfo      REG_SZ     the same address
//  10   NoModify           REG_DWORD  1
//  11   NoRepair           REG_DWORD  1
//  12   InstallDate        REG_SZ     the local date as "yyyymmdd"
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "install/Errors.h"
#include "product/Names.h"

namespace install {

struct TEntryInputs {
    std::string appDir;      // with its final backslash
    std::string version;     // "2.1.3"
    std::string url;         // the maker's web-site address
    SYSTEMTIME today{};      // the local date (GetLocalTime)
};

struct TEntryValue {
    const char* name;
    DWORD type;              // REG_SZ or REG_DWORD
    std::string text;        // REG_SZ data
    DWORD number = 0;        // REG_DWORD data
};

constexpr size_t kUninstallValueCount = product::kUninstallValues.size();
// The twelve values in writing order.
std::vector<TEntryValue> UninstallValues(const TEntryInputs& in);

// "yyyymmdd": four digits of the year, two of the month, two of the day.
std::string InstallDateText(const SYSTEMTIME& date);

// Opens (or creates) the key and writes the values in order. UninstallKey
// when the key cannot be had; Unnumbered, with the value's name as the path,
// when a value cannot be written.
product::TStatus WriteUninstallEntry(const std::vector<TEntryValue>& values);

} // namespace install
