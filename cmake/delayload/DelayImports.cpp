// Delay-loaded imports of the libraries that are not "known DLLs" of
// Windows (version.dll, wininet.dll, msimg32.dll, wintrust.dll, crypt32.dll). A direct import of such a
// library would be looked for in the program's folder by the loader before
// any of our code runs, so a file planted beside setup.exe in a download
// folder would be loaded in its place.
//
// The same way, the libraries the first page does not need (ole32.dll,
// oleaut32.dll, shell32.dll, shlwapi.dll: COM, the special folders, the
// home page link and the key removal) are loaded when first called instead
// of before the window can show: with what they load themselves (rpcrt4,
// combase, shcore) they were a good part of the start-up.
//
// Instead of import libraries, this file defines the import-table slots the
// compiler calls through (__imp__Name@N) itself. Each slot starts out
// pointing at a stub that loads the library by its full path in the system
// directory, looks the function up, stores it in the slot (later calls go
// straight to it) and calls it. When the library or the function cannot be
// had, the call fails like the function does (0 / FALSE / null) with
// ERROR_PROC_NOT_FOUND.
//
// This list is the whole set of functions the program may use from these
// libraries; using another one is a link error until it is added here.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <wininet.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstring>
#include <type_traits>

namespace {

HMODULE LoadSystemLibrary(const char* dll) {
    char path[MAX_PATH];
    UINT n = GetSystemDirectoryA(path, MAX_PATH);
    if (n == 0 || n + 1 + std::strlen(dll) >= MAX_PATH)
        return nullptr;
    path[n] = '\\';
    std::strcpy(path + n + 1, dll);
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* Resolve(const char* dll, const char* name, void** slot) {
    HMODULE m = GetModuleHandleA(dll);
    if (!m)
        m = LoadSystemLibrary(dll);
    void* p = m ? reinterpret_cast<void*>(GetProcAddress(m, name)) : nullptr;
    if (!p) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    *slot = p;
    return p;
}

} // namespace

// Every function of the list is the one the headers declare for Windows XP
// (the program is compiled with _WIN32_WINNT=0x0501), with the same type:
// a function newer than XP, or a slot of another type, does not compile.
#define DELAY_SAME_AS_DECLARED(Ret, Name, Params)                                       \
    static_assert(std::is_same<decltype(&::Name), Ret(WINAPI*) Params>::value,          \
                  #Name ": not the function the headers declare");

// DELAY_OR(dll, return type, name, stack bytes, (parameters), (arguments),
//          result when the function cannot be had)
#define DELAY_OR(dll, Ret, Name, Bytes, Params, Args, Failed)                           \
    DELAY_SAME_AS_DECLARED(Ret, Name, Params)                                            \
    extern "C" Ret WINAPI Name##_Delayed Params;                                        \
    extern "C" void* Name##_Slot __asm__("__imp__" #Name "@" #Bytes);                   \
    void* Name##_Slot = reinterpret_cast<void*>(&Name##_Delayed);                        \
    extern "C" Ret WINAPI Name##_Delayed Params {                                       \
        using Fn = Ret(WINAPI*) Params;                                                  \
        auto fn = reinterpret_cast<Fn>(Resolve(dll, #Name, &Name##_Slot));               \
        if (!fn)                                                                         \
            return Failed;                                                               \
        return fn Args;                                                                  \
    }
// DELAY(dll, return type, name, stack bytes, (parameters), (arguments)):
// fails with 0 / FALSE / null
#define DELAY(dll, Ret, Name, Bytes, Params, Args) \
    DELAY_OR(dll, Ret, Name, Bytes, Params, Args, Ret())

// a COM call that cannot be made
constexpr HRESULT kNoFunction = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

// ---- version.dll
DELAY("version.dll", DWORD, GetFileVersionInfoSizeA, 8, (LPCSTR f, LPDWORD h), (f, h))
DELAY("version.dll", BOOL, GetFileVersionInfoA, 16, (LPCSTR f, DWORD h, DWORD n, LPVOID d),
      (f, h, n, d))
DELAY("version.dll", BOOL, VerQueryValueA, 16, (LPCVOID b, LPCSTR s, LPVOID* p, PUINT n),
      (b, s, p, n))

// ---- msimg32.dll
DELAY("msimg32.dll", BOOL, GradientFill, 24,
      (HDC dc, PTRIVERTEX v, ULONG nv, PVOID mesh, ULONG nm, ULONG mode),
      (dc, v, nv, mesh, nm, mode))

// ---- wininet.dll
DELAY("wininet.dll", HINTERNET, InternetOpenA, 20,
      (LPCSTR agent, DWORD access, LPCSTR proxy, LPCSTR bypass, DWORD flags),
      (agent, access, proxy, bypass, flags))
DELAY("wininet.dll", HINTERNET, InternetConnectA, 32,
      (HINTERNET h, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR pass, DWORD service,
       DWORD flags, DWORD_PTR ctx),
      (h, server, port, user, pass, service, flags, ctx))
DELAY("wininet.dll", HINTERNET, HttpOpenRequestA, 32,
      (HINTERNET h, LPCSTR verb, LPCSTR object, LPCSTR version, LPCSTR referrer,
       LPCSTR* accept, DWORD flags, DWORD_PTR ctx),
      (h, verb, object, version, referrer, accept, flags, ctx))
DELAY("wininet.dll", BOOL, HttpSendRequestA, 20,
      (HINTERNET h, LPCSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength),
      (h, headers, headersLength, optional, optionalLength))
DELAY("wininet.dll", BOOL, HttpQueryInfoA, 20,
      (HINTERNET h, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index),
      (h, level, buffer, length, index))
DELAY("wininet.dll", BOOL, InternetReadFile, 16,
      (HINTERNET h, LPVOID buffer, DWORD toRead, LPDWORD read), (h, buffer, toRead, read))
DELAY("wininet.dll", BOOL, InternetCloseHandle, 4, (HINTERNET h), (h))
DELAY("wininet.dll", BOOL, InternetSetOptionA, 16,
      (HINTERNET h, DWORD option, LPVOID buffer, DWORD length), (h, option, buffer, length))
DELAY("wininet.dll", BOOL, InternetQueryOptionA, 16,
      (HINTERNET h, DWORD option, LPVOID buffer, LPDWORD length), (h, option, buffer, length))
DELAY("wininet.dll", HINTERNET, InternetOpenUrlA, 24,
      (HINTERNET h, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
       DWORD_PTR ctx),
      (h, url, headers, headersLength, flags, ctx))
DELAY("wininet.dll", BOOL, InternetCrackUrlA, 16,
      (LPCSTR url, DWORD length, DWORD flags, LPURL_COMPONENTSA parts),
      (url, length, flags, parts))
DELAY("wininet.dll", BOOL, HttpAddRequestHeadersA, 16,
      (HINTERNET h, LPCSTR headers, DWORD length, DWORD modifiers),
      (h, headers, length, modifiers))
DELAY("wininet.dll", BOOL, InternetQueryDataAvailable, 16,
      (HINTERNET h, LPDWORD available, DWORD flags, DWORD_PTR ctx), (h, available, flags, ctx))
DELAY("wininet.dll", INTERNET_STATUS_CALLBACK, InternetSetStatusCallbackA, 8,
      (HINTERNET h, INTERNET_STATUS_CALLBACK cb), (h, cb))

// DELAY_DIRECT(dll, return type, name, (parameters), (arguments)): the same
// for functions the headers declare without dllimport (called directly
// rather than through an import slot): defines the function itself.
#define DELAY_DIRECT(dll, Ret, Name, Params, Args)                                      \
    DELAY_SAME_AS_DECLARED(Ret, Name, Params)                                            \
    extern "C" Ret WINAPI Name Params {                                                 \
        using R = Ret;                                                                   \
        using Fn = R(WINAPI*) Params;                                                    \
        static void* slot = nullptr;                                                     \
        auto fn = reinterpret_cast<Fn>(slot ? slot : Resolve(dll, #Name, &slot));        \
        if (!fn)                                                                         \
            return R();                                                                  \
        return fn Args;                                                                  \
    }

// ---- wintrust.dll and crypt32.dll (the signature check of the download)
DELAY_DIRECT("wintrust.dll", LONG, WinVerifyTrust, (HWND w, GUID* action, LPVOID data),
             (w, action, data))
DELAY_DIRECT("wintrust.dll", CRYPT_PROVIDER_DATA*, WTHelperProvDataFromStateData,
             (HANDLE state), (state))
DELAY_DIRECT("wintrust.dll", CRYPT_PROVIDER_SGNR*, WTHelperGetProvSignerFromChain,
             (CRYPT_PROVIDER_DATA* data, DWORD signer, WINBOOL counter, DWORD counterIndex),
             (data, signer, counter, counterIndex))
DELAY("crypt32.dll", BOOL, CertGetCertificateChain, 32,
      (HCERTCHAINENGINE engine, PCCERT_CONTEXT cert, LPFILETIME time, HCERTSTORE store,
       PCERT_CHAIN_PARA para, DWORD flags, LPVOID reserved, PCCERT_CHAIN_CONTEXT* chain),
      (engine, cert, time, store, para, flags, reserved, chain))
DELAY("crypt32.dll", BOOL, CertVerifyCertificateChainPolicy, 16,
      (LPCSTR policy, PCCERT_CHAIN_CONTEXT chain, PCERT_CHAIN_POLICY_PARA para,
       PCERT_CHAIN_POLICY_STATUS status),
      (policy, chain, para, status))
DELAY("crypt32.dll", void, CertFreeCertificateChain, 4, (PCCERT_CHAIN_CONTEXT chain), (chain))
// the maker's publisher and the time stamp of the signature
DELAY("crypt32.dll", HCRYPTMSG, CryptMsgOpenToDecode, 24,
      (DWORD encoding, DWORD flags, DWORD type, HCRYPTPROV_LEGACY prov, PCERT_INFO recipient,
       PCMSG_STREAM_INFO stream),
      (encoding, flags, type, prov, recipient, stream))
DELAY("crypt32.dll", BOOL, CryptMsgUpdate, 16,
      (HCRYPTMSG msg, const BYTE* data, DWORD size, WINBOOL final), (msg, data, size, final))
DELAY("crypt32.dll", BOOL, CryptMsgGetParam, 20,
      (HCRYPTMSG msg, DWORD type, DWORD index, void* data, DWORD* size),
      (msg, type, index, data, size))
DELAY("crypt32.dll", BOOL, CryptMsgControl, 16,
      (HCRYPTMSG msg, DWORD flags, DWORD type, const void* para), (msg, flags, type, para))
DELAY("crypt32.dll", BOOL, CryptMsgClose, 4, (HCRYPTMSG msg), (msg))
DELAY("crypt32.dll", HCERTSTORE, CertOpenStore, 20,
      (LPCSTR provider, DWORD encoding, HCRYPTPROV_LEGACY prov, DWORD flags, const void* para),
      (provider, encoding, prov, flags, para))
DELAY("crypt32.dll", BOOL, CertCloseStore, 8, (HCERTSTORE store, DWORD flags), (store, flags))
DELAY("crypt32.dll", PCCERT_CONTEXT, CertGetSubjectCertificateFromStore, 12,
      (HCERTSTORE store, DWORD encoding, PCERT_INFO id), (store, encoding, id))
DELAY("crypt32.dll", BOOL, CertFreeCertificateContext, 4, (PCCERT_CONTEXT cert), (cert))
DELAY("crypt32.dll", DWORD, CertGetNameStringA, 24,
      (PCCERT_CONTEXT cert, DWORD type, DWORD flags, void* para, LPSTR name, DWORD size),
      (cert, type, flags, para, name, size))
DELAY("crypt32.dll", BOOL, CertGetCertificateContextProperty, 16,
      (PCCERT_CONTEXT cert, DWORD id, void* data, DWORD* size), (cert, id, data, size))

// ---- ole32.dll and oleaut32.dll (the form's apartment, the DirectX probe,
// the shortcuts)
DELAY_OR("ole32.dll", HRESULT, CoInitializeEx, 8, (LPVOID reserved, DWORD flags),
         (reserved, flags), kNoFunction)
DELAY_OR("ole32.dll", HRESULT, CoInitialize, 4, (LPVOID reserved), (reserved), kNoFunction)
DELAY("ole32.dll", void, CoUninitialize, 0, (), ())
DELAY_OR("ole32.dll", HRESULT, CoCreateInstance, 20,
         (REFCLSID cls, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object),
         (cls, outer, context, iid, object), kNoFunction)
DELAY_OR("oleaut32.dll", HRESULT, VariantClear, 4, (VARIANTARG* v), (v), kNoFunction)
DELAY("oleaut32.dll", void, VariantInit, 4, (VARIANTARG* v), (v))

// ---- shell32.dll (the special folders, the home page) and shlwapi.dll
DELAY_OR("shell32.dll", HRESULT, SHGetMalloc, 4, (IMalloc** m), (m), kNoFunction)
DELAY_OR("shell32.dll", HRESULT, SHGetSpecialFolderLocation, 12,
         (HWND w, int folder, PIDLIST_ABSOLUTE* list), (w, folder, list), kNoFunction)
DELAY("shell32.dll", BOOL, SHGetPathFromIDListA, 8, (PCIDLIST_ABSOLUTE list, LPSTR path),
      (list, path))
// null (0, at most 32) is a failed start
DELAY("shell32.dll", HINSTANCE, ShellExecuteA, 24,
      (HWND w, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show),
      (w, verb, file, params, dir, show))
DELAY_OR("shlwapi.dll", DWORD, SHDeleteKeyA, 8, (HKEY key, LPCSTR sub), (key, sub),
         ERROR_PROC_NOT_FOUND)
