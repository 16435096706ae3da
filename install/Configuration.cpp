#include "install/Configuration.h"

#include <windows.h>

namespace install {

std::vector<TConfigValue> ConfigurationValues(const std::string& docsDir,
                                              const std::string& appDataDir) {
    std::vector<TConfigValue> values;
    values.reserve(kConfigKeys.size());
    for (const TConfigKey& k : kConfigKeys) {
        std::string base = k.Base == ConfigBase::DocsDir      ? docsDir
                           : k.Base == ConfigBase::AppDataDir ? appDataDir
                                                              : std::string();
        values.push_back({k.Section, k.Key, base + k.Tail});
    }
    return values;
}

const char* ConfigStatusText(ConfigStatus s) {
    switch (s) {
    case ConfigStatus::Ok: return "written";
    case ConfigStatus::FileMissing: return "configuration file missing";
    case ConfigStatus::WriteFailed: return "configuration key not written";
    }
    return "?";
}

ConfigResult WriteConfiguration(const std::string& appDataDir, const std::string& docsDir) {
    ConfigResult result;
    result.Path = appDataDir + kConfigFileName;
    const DWORD attributes = GetFileAttributesA(result.Path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        result.Status = ConfigStatus::FileMissing;
        return result;
    }
    for (const TConfigValue& v : ConfigurationValues(docsDir, appDataDir)) {
        if (!WritePrivateProfileStringA(v.Section.c_str(), v.Key.c_str(), v.Value.c_str(),
                                        result.Path.c_str())) {
            result.Status = ConfigStatus::WriteFailed;
            result.Error = GetLastError();
            result.Failed = v.Section + "/" + v.Key;
            return result;
        }
    }
    // hand the cached profile to the disk before anyone reads the file
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, result.Path.c_str());
    return result;
}

} // namespace install
