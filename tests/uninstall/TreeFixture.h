// Files and folders made by the uninstall tests. Every test runs on a
// private copy of the prepared Wine prefix, thrown away afterwards, so
// nothing here cleans up.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "automation/Automation.h"

namespace fixture {

using e2e::MakeDirs;
using e2e::ReadText;
using e2e::Entries;
// Writes text into path (parent folders made), then sets attributes when
// non-zero.
inline bool MakeFile(const std::string& path, const std::string& text = "x", DWORD attributes = 0) {
    return e2e::WriteText(path, text, attributes);
}
inline bool Exists(const std::string& path) { return e2e::PathExists(path); }

// Rows a tree run wrote, and helpers to look at them.
bool Contains(const std::vector<std::string>& rows, const std::string& row);
int IndexOf(const std::vector<std::string>& rows, const std::string& row);

} // namespace fixture
