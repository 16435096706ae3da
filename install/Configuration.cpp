/*
 * Builds the ten configuration values from kConfigKeys and writes them into the existing file with
 * the private-profile functions. ConfigurationValues joins each key's base folder and tail.
 * WriteConfiguration checks that the file exists, writes the values in that order, stops at the
 * first failure, and then flushes the profile cache.
 */
#include "install/Configuration.h"

#include <windows.h>

#include "system/RunLog.h"

namespace install {

using namespace product;

std::vector<TConfigValue> ConfigurationValues(const std::string& docsDir,
                                              const std::string& appDataDir) {
    std::vector<TConfigValue> values;
    values.reserve(kConfigKeys.size());
    for (const TConfigKey& k : kConfigKeys) {
        // A key with neither folder base takes its tail alone.
        std::string base = k.Base == ConfigBase::DocsDir      ? docsDir
                           : k.Base == ConfigBase::AppDataDir ? appDataDir
                                                              : std::string();
        values.push_back({k.Section, k.Key, base + k.Tail});
    }
    return values;
}

TStatus WriteConfiguration(const std::string& appDataDir, const std::string& docsDir) {
    const std::string path = appDataDir + kConfigFileName;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The profile functions would create a missing file, so the check comes first; a directory of
    // that name counts as missing.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return TStatus::Fail(Code::ConfigFileMissing, path, "no such file");
    for (const TConfigValue& v : ConfigurationValues(docsDir, appDataDir)) {
        if (!WritePrivateProfileStringA(v.Section.c_str(), v.Key.c_str(), v.Value.c_str(),
                                        path.c_str()))
            return TStatus::Fail(Code::ConfigFileMissing, path,
                                 "[" + v.Section + "] " + v.Key + " not written: " +
                                     sys::SystemErrorText(GetLastError()));
    }
    // hand the cached profile to the disk before anyone reads the file
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    return TStatus();
}

} // namespace install
