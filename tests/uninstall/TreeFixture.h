// Files and folders made by the uninstall tests. Every test runs on a
// private copy of the prepared Wine prefix, thrown away afterwards, so
// nothing here cleans up.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace fixture {

bool MakeDirs(const std::string& dir);
// Writes text into path (parent folders made), then sets attributes when
// non-zero.
bool MakeFile(const std::string& path, const std::string& text = "x", DWORD attributes = 0);
std::string ReadText(const std::string& path);
bool Exists(const std::string& path);

// Rows a tree run wrote, and helpers to look at them.
bool Contains(const std::vector<std::string>& rows, const std::string& row);
int IndexOf(const std::vector<std::string>& rows, const std::string& row);

} // namespace fixture
