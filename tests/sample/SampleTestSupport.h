// Shared pieces of the sample's tests: where the built files are (Windows
// paths), a fresh folder for a test's output, reading a file.
#pragma once
#include <windows.h>

#include <string>

namespace sampletest {

// The build folder's files as the test program sees them (Z:\...\).
std::string FilesDir();     // the sample's files under their installed names
std::string VariantsDir();  // the components' test variants
std::string CallEntryExe();
std::string PagesDir();     // the help file's source pages

// A fresh, empty folder C:\sample-tests\<name>-<pid>-<n>\ (with the final
// backslash); empty text when it cannot be made.
std::string FreshFolder(const std::string& name);

bool Exists(const std::string& path);
std::string ReadAll(const std::string& path);
bool WriteAll(const std::string& path, const std::string& data);

// Names of the entries of a folder, "." and ".." left out.
std::string ListFolder(const std::string& folder);

// Runs a program with a command line and waits (timeout); the exit code,
// or false when it did not start or end.
bool RunAndWait(const std::string& commandLine, DWORD timeoutMs, DWORD* exitCode);

}  // namespace sampletest
