// Shared pieces of the system and configuration tests: the fixture
// libraries, fresh folders under C:\, small file and registry helpers.
#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

// A built fixture library (fixtures/<folder>/<file>) as a Windows path.
std::string Fixture(const std::string& folder, const std::string& file);

// A fresh, empty folder C:\cfgtest\<name>-<pid>-<n>\ (ends with a backslash).
std::string FreshFolder(const std::string& name);

bool Exists(const std::string& path);
bool WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
// Copies from to to (overwriting); false on failure.
bool Copy(const std::string& from, const std::string& to);

// HKLM\Software\CorvanaFixtures\<file>: written by a fixture component's
// registration. Count of registrations, or -1 when the key is missing.
int FixtureRegistrations(const std::string& file);
void ClearFixtureRegistrations();

// Whether a library of that full path is loaded in this process.
bool Loaded(const std::string& path);

} // namespace testsupport
