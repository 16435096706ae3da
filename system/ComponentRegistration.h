// The one operation that registers or unregisters a self-registering
// component (the application's list is product::kComponents): load the file
// by its full path, call its standard entry point, unload it again. Nothing
// stays loaded between calls and nothing is cached.
#pragma once
#include <windows.h>

#include <string>

namespace sys {

// The two standard entry points of a self-registering component
// (HRESULT __stdcall (void)).
const char* const kRegisterEntryPoint = "DllRegisterServer";
const char* const kUnregisterEntryPoint = "DllUnregisterServer";

enum class RegisterStatus {
    Ok,                // loaded, entry point called, and it reported success
    LoadFailed,        // the file is missing or does not load (Detail: the loader's error)
    NoEntryPoint,      // the file loads but lacks the requested entry point
    EntryPointFailed,  // the entry point returned a failing HRESULT (Detail: that HRESULT)
    Crashed,           // the entry point faulted (Detail: the exception code)
};
const char* RegisterStatusText(RegisterStatus s);

struct RegisterResult {
    RegisterStatus Status = RegisterStatus::LoadFailed;
    DWORD Detail = 0;
    bool Ok() const { return Status == RegisterStatus::Ok; }
};
// "registered", "does not load (error 126: ...)", "has no registration entry
// point", "its registration reported failure (0x80004005)": for the run's log.
std::string Describe(const RegisterResult& r);

// Loads the component at fullPath (its own folder searched for the DLLs it
// needs), calls DllRegisterServer (doRegister) or DllUnregisterServer, and
// unloads it on every path. COM must be initialised on the calling thread.
RegisterResult CallRegistrationEntryPoint(const std::string& fullPath, bool doRegister);

} // namespace sys
