// The application's configuration file and the install-specific values the
// installer writes into it.
//
// File: AppDataDir + "Norvex2.cfg" (its name, sections and keys in
// product/Names.h), an INI text (sections in square brackets, one key=value
// line per key), read and written through the private-profile functions. The installer does not create it: the archive
// places it (entry kind 3) and it must exist when the keys are written. Only
// the ten keys below are set, in this order; every other section, key, line
// and comment of the file stays as it was, and a key that is already there
// gets the new value. Written in a fresh install only; an update never opens
// the file.
//
//   #  section      key        value
//   1  "Locations"  "cache"    DocsDir + "cache\"
//   2  "Locations"  "temp"     DocsDir + "temp\"
//   3  "Locations"  "prj"      DocsDir + "Projects\"
//   4  "Locations"  "lib"      DocsDir + "Library\"
//   5  "Locations"  "bbo"      AppDataDir + "bbobjects.bblib"
//   6  "Locations"  "lrl"      AppDataDir + "lrtemplates.lrtlib"
//   7  "Locations"  "sfc"      AppDataDir + "fontcache.sfif"
//   8  "Favorites"  "Dir1"     DocsDir, with its final backslash
//   9  "Favorites"  "Dir2"     DocsDir + "Library", without a final backslash
//  10  "Options"    "RunOnce"  "1"
//
// The four folder values end with a backslash and name folders of the
// directory tree ("Dir2" is "lib" without it); the three file values name
// files the application makes itself. The uninstall reads the seven
// "Locations" keys to find what it removes; the rest is the application's.
// DocsDir and AppDataDir always end with exactly one backslash.
//
// This header needs no Windows; Configuration.cpp writes the file.
#pragma once
#include <string>
#include <vector>

#include "install/Errors.h"
#include "product/Names.h"

namespace install {

struct TConfigValue {
    std::string Section, Key, Value;
};

// The ten values for these directories, in the order of product::kConfigKeys.
std::vector<TConfigValue> ConfigurationValues(const std::string& docsDir,
                                              const std::string& appDataDir);

// Writes the ten keys into AppDataDir + kConfigFileName. Code
// ConfigFileMissing (39) with the file's path when it is not there, or with
// the key and the system's error when a key cannot be written (the keys
// before it stay written).
product::TStatus WriteConfiguration(const std::string& appDataDir, const std::string& docsDir);

} // namespace install
