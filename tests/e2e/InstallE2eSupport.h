// Shared pieces of the install's end-to-end tests: where the install goes
// in this prefix, driving the wizard to "Install" and on to Pg7 or a stop
// box, and what the sample archive must leave on disk.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SetupDriver.h"

namespace e2e {
namespace inst {

// the longest the copy step may take on the sample
const unsigned kCopyTimeoutMs = 120000;

// the dist folder (setup.exe, UnzDll.dll, qptinst.ilb), with a final backslash
std::string Dist();

// The install roots and link folders as this prefix gives them to a
// 32-bit program, each with a final backslash.
struct Roots {
    Roots();
    std::string app, docs, data, desktop, group;
};

// Starts setup.exe /i and clicks Btn1 until it offers `until` ("Install"
// on Pg5, "Update" on Pg2).
void WalkTo(SetupRun& run, const std::string& until);
// Clicks "Install"/"Update" and waits for Pg7 with only "Close".
void InstallToPg7(SetupRun& run);
// "Close" ends setup.exe with exit code 0.
void CloseWithZero(SetupRun& run);
// Clicks "Install"; the box "Critical Error :<code>"; OK ends setup.exe with 0.
// peakBytes, when given, gets setup.exe's peak working set at the box.
void InstallStopsWith(SetupRun& run, int code, size_t* peakBytes = nullptr);

// One entry of the sample's manifest (sample/CMakeLists.txt writes it and
// the archive builder packs the sample archive from it): the kind, the file
// it was made of (a Windows path) and the name stored in the archive.
struct SampleEntry {
    unsigned kind = 0;
    std::string source, stored;
};
// The manifest's entries, in archive order; version, when given, gets the
// version it gives the archive.
std::vector<SampleEntry> SampleManifest(std::string* version = nullptr);
std::string SampleVersion();

// The files the sample archive installs (path -> content), worked out from
// the sample's manifest and the files it was made of with a table of
// destinations of the test's own: no reader of the archive is involved.
std::map<std::string, std::string> ExpectedFiles(const Roots& r);
// What the configuration step makes of those files: the configuration file
// gets its keys, the demo songs become WAV files (demo2 its own copy) and
// two stray project files go. Changed and made files get empty content (not
// compared; ConfigureE2eTest.cpp checks them).
void AfterConfigurationStep(std::map<std::string, std::string>& files, const Roots& r);
// The sixteen folders of the tree.
std::set<std::string> TreeFolders(const Roots& r);
// Every file and folder below the three roots (folders end with '\').
std::set<std::string> OnDisk(const Roots& r);
// Checks that exactly the tree's folders and these files are on disk, each
// file with its content (an empty content is not compared).
void ExpectExactlyInstalled(const Roots& r, const std::map<std::string, std::string>& files);

// A value of the uninstall entry as text ("dword:1" for numbers).
std::string RegText(const char* name, unsigned long* typeOut = nullptr);
void SetRegText(const char* name, const std::string& v);
std::string Today();

struct LinkWant {
    std::string path, target, arguments, description;
};
std::vector<LinkWant> ExpectedLinks(const Roots& r);

} // namespace inst
} // namespace e2e
