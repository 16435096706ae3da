/*
 * Loads a component, looks up the requested entry point, and calls it under CallCatchingFaults.
 * The outcome is folded into a RegisterResult whose Detail holds the loader's error, the HRESULT
 * or the fault code, and Describe and RegisterStatusText turn that into log text.
 */
#include "system/ComponentRegistration.h"

#include <string>

#include "system/FaultGuard.h"
#include "system/RunLog.h"
#include "system/SafeLoad.h"
#include "system/UniqueHandle.h"

namespace sys {

const char* RegisterStatusText(RegisterStatus s) {
    switch (s) {
    case RegisterStatus::Ok: return "registered";
    case RegisterStatus::LoadFailed: return "does not load";
    case RegisterStatus::NoEntryPoint: return "has no registration entry point";
    case RegisterStatus::EntryPointFailed: return "its registration reported failure";
    case RegisterStatus::Crashed: return "its registration crashed";
    }
    // Reached only for a value outside the enum, such as one cast from an integer.
    return "?";
}

std::string Describe(const RegisterResult& r) {
    std::string text = RegisterStatusText(r.Status);
    if (r.Status == RegisterStatus::LoadFailed) {
        text += " (" + SystemErrorText(r.Detail) + ")";
    } else if (r.Status == RegisterStatus::EntryPointFailed ||
               r.Status == RegisterStatus::Crashed) {
        text += " (" + HexCode(r.Detail) + ")";
    }
    return text;
}

RegisterResult CallRegistrationEntryPoint(const std::string& fullPath, bool doRegister) {
    RegisterResult result;
    TModule module(LoadLibraryFullPath(fullPath));
    if (!module) {
        result.Status = RegisterStatus::LoadFailed;
        // Read at once, before any other call can overwrite the thread's last error.
        result.Detail = GetLastError();
        return result;
    }
    using EntryPoint = HRESULT(WINAPI*)();
    auto entry = reinterpret_cast<EntryPoint>(
        GetProcAddress(module.get(), doRegister ? kRegisterEntryPoint : kUnregisterEntryPoint));
    if (!entry) {
        result.Status = RegisterStatus::NoEntryPoint;
        return result;
    }
    HRESULT hr = E_UNEXPECTED;
    // A nonzero return is the exception code of a fault inside the entry point; hr is then not
    // used, and Detail carries the code instead.
    if (DWORD fault = CallCatchingFaults(entry, &hr)) {
        result.Status = RegisterStatus::Crashed;
        result.Detail = fault;
        return result;
    }
    // Any success code counts, S_FALSE too; Detail keeps the HRESULT either way, so E_FAIL gives
    // EntryPointFailed with 0x80004005.
    result.Status = FAILED(hr) ? RegisterStatus::EntryPointFailed : RegisterStatus::Ok;
    result.Detail = static_cast<DWORD>(hr);
    return result;
}

} // namespace sys
