// Shared pieces of the end-to-end tests: where the built programs are, a
// fresh folder under C:\ for each run, and a started program that is always
// ended when the test ends.
#pragma once
#include <string>
#include <vector>

#include "automation/Automation.h"

namespace e2e {

// Timeouts of the end-to-end tests (milliseconds). Generous: the first start
// of a program in a fresh Wine prefix is slower than later ones.
const unsigned kWindowTimeoutMs = 20000;
const unsigned kExitTimeoutMs = 20000;
const unsigned kBoxTimeoutMs = 20000;
// How long a program that must not show a window is watched.
const unsigned kNoWindowWatchMs = 3000;

// A fresh, empty folder under C:\ (C:\e2e\<name>-<pid>-<n>\, with a trailing
// backslash). Empty text when it cannot be made.
std::string FreshFolder(const std::string& name);

// Copies each file (Windows paths) into folder. false with the reason in
// *error when a copy fails.
bool CopyInto(const std::vector<std::string>& files, const std::string& folder,
              std::string* error);

// The file name part of a path.
std::string BaseName(const std::string& path);

// Sets the proxy of this prefix's Internet settings (HKCU) to 127.0.0.1:port,
// as a user would: the maker's addresses then reach a local test server.
bool UseProxy(int port);

} // namespace e2e
