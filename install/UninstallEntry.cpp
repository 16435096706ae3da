/*
 * Builds and writes the application's uninstall entry. UninstallValues turns the install inputs
 * and the fixed names of product/Names.h into an ordered list of twelve typed values.
 * WriteUninstallEntry opens or creates the key under HKEY_LOCAL_MACHINE and writes that list in
 * order, logging each value. Writing stops at the first value that fails, and the values already
 * written stay in place.
 */
#include "install/UninstallEntry.h"

#include <string>

#include "system/RunLog.h"
#include "system/UniqueHandle.h"

namespace install {

using namespace product;

namespace {

TEntryValue Text(const char* name, std::string text) { return {name, REG_SZ, std::move(text), 0}; }
TEntryValue Number(const char* name, DWORD n) { return {name, REG_DWORD, std::string(), n}; }
} // namespace

std::string InstallDateText(const SYSTEMTIME& d) {
    // "%04u%02u%02u" by hand (see sys::HexCode on the printf family)
    auto digits = [](unsigned value, size_t width) {   // value < 10^width
        std::string n = std::to_string(value);
        return std::string(width - n.size(), '0') + n;
    };
    return digits(unsigned(d.wYear) % 10000u, 4) + digits(unsigned(d.wMonth) % 100u, 2) +
           digits(unsigned(d.wDay) % 100u, 2);
}

std::vector<TEntryValue> UninstallValues(const TEntryInputs& in) {
    // The order of this list is the order of writing and logging.
    return {
        Text(kValueInstallLocation, in.appDir),
        Text(kValueDisplayName, kDisplayName),
        Text(kValueDisplayIcon, in.appDir + kMainProgram),
        Text(kValueUninstallString, in.appDir + kSetupFile + " " + kUninstallSwitch),
        Text(kValueDisplayVersion, in.version),
        Text(kValuePublisher, kPublisher),
        Text(kValueURLInfoAbout, in.url),
        Text(kValueHelpLink, in.url),
        Text(kValueURLUpdateInfo, in.url),
        Number(kValueNoModify, 1),
        Number(kValueNoRepair, 1),
        Text(kValueInstallDate, InstallDateText(in.today)),
    };
}

TStatus WriteUninstallEntry(const std::vector<TEntryValue>& values) {
    sys::TRegHandle key;
    // Opened with full access and no registry view flag, and created when missing.
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    if (rc != ERROR_SUCCESS)
        return TStatus::Fail(Code::UninstallKey, std::string("HKLM\\") + kUninstallKey,
                             sys::SystemErrorText(DWORD(rc)));
    for (const TEntryValue& v : values) {
        // Any type other than REG_DWORD is written as REG_SZ from the text.
        if (v.type == REG_DWORD)
            rc = RegSetValueExA(key.get(), v.name, 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&v.number), sizeof v.number);
        else
            rc = RegSetValueExA(key.get(), v.name, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(v.text.c_str()),
                                DWORD(v.text.size() + 1));
        if (rc != ERROR_SUCCESS)
            return TStatus::Fail(Code::Unnumbered, v.name, sys::SystemErrorText(DWORD(rc)));
        sys::RunLog(std::string("registry value ") + v.name + " = " +
                    (v.type == REG_DWORD ? std::to_string(v.number) : v.text));
    }
    return TStatus();
}

} // namespace install
