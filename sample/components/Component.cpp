// One self-registering component of the sample application (or one of its
// test variants): kBuiltComponents[SAMPLE_COMPONENT_INDEX] of Components.h
// says which. Built without the two entry points when
// SAMPLE_COMPONENT_NO_ENTRY_POINTS is defined, and importing the helper DLL
// when SAMPLE_COMPONENT_NEEDS_HELPER is defined; the table must agree.
#include <windows.h>

#include <cstring>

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
extern "C" __declspec(dllimport) const char* CmpHelperDescription();
#endif

#ifndef SAMPLE_COMPONENT_NO_ENTRY_POINTS
namespace {

// Key paths are built in fixed buffers: the component needs nothing of the
// C++ library (and stays small).
constexpr size_t kKeyChars = 128;
static_assert(sizeof(sample::kClsidKeyPrefix) + 38 + sizeof(sample::kInprocSubkey) < kKeyChars);

// Appends `text` to the zero-terminated `out` of `size` characters, cut to fit.
void Append(char* out, size_t size, const char* text) {
    size_t at = std::strlen(out);
    while (*text && at + 1 < size)
        out[at++] = *text++;
    out[at] = '\0';
}

void ClassKey(char (&key)[kKeyChars], bool inproc) {
    key[0] = '\0';
    Append(key, kKeyChars, sample::kClsidKeyPrefix);
    Append(key, kKeyChars, kSelf.Clsid);
    if (inproc)
        Append(key, kKeyChars, sample::kInprocSubkey);
}

bool SetString(HKEY key, const char* name, const char* value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(std::strlen(value) + 1)) == ERROR_SUCCESS;
}

bool CreateKey(const char* path, HKEY* key) {
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                           nullptr, key, nullptr) == ERROR_SUCCESS;
}

// The class key with its description and the InprocServer32 key naming
// this very file.
HRESULT Register() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(g_self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return E_FAIL;
    char description[256] = "";
    Append(description, sizeof(description), kSelf.Description);
#ifdef SAMPLE_COMPONENT_NEEDS_HELPER
    Append(description, sizeof(description), " (");
    Append(description, sizeof(description), CmpHelperDescription());
    Append(description, sizeof(description), ")");
#endif
    char key[kKeyChars];
    ClassKey(key, false);
    HKEY cls = nullptr;
    if (!CreateKey(key, &cls))
        return E_ACCESSDENIED;
    bool ok = SetString(cls, nullptr, description);
    RegCloseKey(cls);
    ClassKey(key, true);
    HKEY inproc = nullptr;
    if (!ok || !CreateKey(key, &inproc))
        return E_ACCESSDENIED;
    ok = SetString(inproc, nullptr, path) && SetString(inproc, sample::kThreadingModelValue, sample::kThreadingModel);
    RegCloseKey(inproc);
    return ok ? S_OK : E_ACCESSDENIED;
}

HRESULT Unregister() {
    char key[kKeyChars];
    ClassKey(key, true);
    LONG sub = RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    ClassKey(key, false);
    LONG cls = RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    auto gone = [](LONG r) { return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND; };
    return gone(sub) && gone(cls) ? S_OK : E_ACCESSDENIED;
}

// A real access violation: a volatile store through a pointer the compiler
// cannot see is null (neither may be left out).
[[noreturn]] void Crash() {
    volatile int* volatile target = nullptr;
    *target = 1;
    __builtin_trap();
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
