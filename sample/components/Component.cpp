// One self-registering component of the sample application (or one of its
// test variants): kBuiltComponents[SAMPLE_COMPONENT_INDEX] of Components.h
// says which. Built without the two entry points when
// SAMPLE_COMPONENT_NO_ENTRY_POINTS is defined, and importing the helper DLL
// when SAMPLE_COMPONENT_NEEDS_HELPER is defined; the table must agree.
#include <windows.h>

#include <cstring>
#include <string>

#include "sample/components/Components.h"

#ifndef SAMPLE_COMPONENT_INDEX
#error "SAMPLE_COMPONENT_INDEX names the entry of kBuiltComponents to build"
#endif

namespace {

constexpr const sample::TSampleComponent& kSelf = sample::kBuiltComponents[SAMPLE_COMPONENT_INDEX];
using sample::TComponentBehaviour;

#ifdef SAMPLE_COMPONENT_NO_ENTRY_POINTS
static_assert(kSelf.Behaviour == TComponentBehaviour::NoEntryPoints);
#else
static_assert(kSelf.Behaviour != TComponentBehaviour::NoEntryPoints);
#endif
#ifdef SAMPLE_COMPONENT_NEEDS_HELPER
static_assert(kSelf.Behaviour == TComponentBehaviour::NeedsHelper);
#else
static_assert(kSelf.Behaviour != TComponentBehaviour::NeedsHelper);
#endif

HMODULE g_self = nullptr;

}  // namespace

#ifdef SAMPLE_COMPONENT_NEEDS_HELPER
// from the helper DLL beside this one (HelperDll.cpp)
extern "C" __declspec(dllimport) const char* __stdcall CmpHelperDescription();
#endif

#ifndef SAMPLE_COMPONENT_NO_ENTRY_POINTS
namespace {

std::string ClassKey() { return std::string(sample::kClsidKeyPrefix) + kSelf.Clsid; }

bool SetString(HKEY key, const char* name, const std::string& value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool CreateKey(const std::string& path, HKEY* key) {
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_SET_VALUE, nullptr, key, nullptr) == ERROR_SUCCESS;
}

// The class key with its description and the InprocServer32 key naming
// this very file.
HRESULT Register() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(g_self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return E_FAIL;
    std::string description = kSelf.Description;
#ifdef SAMPLE_COMPONENT_NEEDS_HELPER
    description += std::string(" (") + CmpHelperDescription() + ")";
#endif
    HKEY cls = nullptr;
    if (!CreateKey(ClassKey(), &cls))
        return E_ACCESSDENIED;
    bool ok = SetString(cls, nullptr, description);
    RegCloseKey(cls);
    HKEY inproc = nullptr;
    if (!ok || !CreateKey(ClassKey() + sample::kInprocSubkey, &inproc))
        return E_ACCESSDENIED;
    ok = SetString(inproc, nullptr, path) &&
         SetString(inproc, sample::kThreadingModelValue, sample::kThreadingModel);
    RegCloseKey(inproc);
    return ok ? S_OK : E_ACCESSDENIED;
}

HRESULT Unregister() {
    LONG sub = RegDeleteKeyA(HKEY_LOCAL_MACHINE, (ClassKey() + sample::kInprocSubkey).c_str());
    LONG cls = RegDeleteKeyA(HKEY_LOCAL_MACHINE, ClassKey().c_str());
    auto gone = [](LONG r) { return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND; };
    return gone(sub) && gone(cls) ? S_OK : E_ACCESSDENIED;
}

// A real access violation: a store through a pointer the compiler cannot
// see is null.
[[noreturn]] void Crash() {
    int* volatile target = nullptr;
    *target = 1;
    for (;;) {
    }
}

HRESULT Act(bool doRegister) {
    switch (kSelf.Behaviour) {
    case TComponentBehaviour::RegisterFails:
        return E_FAIL;
    case TComponentBehaviour::RegisterCrashes:
        Crash();
    default:
        return doRegister ? Register() : Unregister();
    }
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() { return Act(true); }
extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() { return Act(false); }
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
