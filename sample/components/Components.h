// The self-registering components of the sample application and the test
// variants built beside them. One source file (Component.cpp) is built once
// per entry of kBuiltComponents, chosen by SAMPLE_COMPONENT_INDEX.
//
// What a component writes when its "DllRegisterServer" is called (all values
// REG_SZ; a 32-bit component on 64-bit Windows writes into the 32-bit view):
//
//   HKLM\Software\Classes\CLSID\<Clsid>                 (default) = Description
//   HKLM\Software\Classes\CLSID\<Clsid>\InprocServer32  (default) = the DLL's own full path
//                                                        ThreadingModel = "Both"
//
// "DllUnregisterServer" deletes both keys again (S_OK also when they are
// already gone). Both entry points are __stdcall with plain export names.
//
// Plain C++: tests and tools include it without any other header.
#pragma once

namespace sample {

// What a built component does on registration.
enum class TComponentBehaviour {
    Registers,        // writes its keys, returns S_OK; unregistration deletes them
    NoEntryPoints,    // exports neither entry point
    RegisterFails,    // both entry points write nothing and return E_FAIL
    RegisterCrashes,  // both entry points raise an access violation (never call in-process)
    NeedsHelper,      // registers like Registers, but imports kHelperDll, which must lie beside it
};

struct TSampleComponent {
    const char* FileName;     // the file's name as installed
    const char* Clsid;        // its own class id, with braces
    const char* Description;  // default value of the class key
    TComponentBehaviour Behaviour;
};

// The six components of the application, in the order setup walks them
// (indexes 0-5), then the test variants (6-9), which are never packed.
inline constexpr TSampleComponent kBuiltComponents[] = {
    {"lame.ax", "{A9D261F3-57C5-4FDF-AFC8-3FF3D7A38BFC}", "Corvana II sample MP3 encoder filter",
     TComponentBehaviour::Registers},
    {"wavdest.ax", "{FB73E8C9-6CB9-4675-88B9-8B9B5E580468}", "Corvana II sample WAV writer filter",
     TComponentBehaviour::Registers},
    {"norvex2.dll", "{A6D21B02-5DB7-42F2-A6C9-0D80CC62B868}", "Corvana II sample plugin host",
     TComponentBehaviour::Registers},
    {"qpt2aud.dll", "{88EF2135-6A98-4C6F-84AC-375A7A046A4D}", "Corvana II sample audio plugin",
     TComponentBehaviour::Registers},
    {"l3codecx.ax", "{F8D92093-41CE-42FA-BED1-901DD3531F12}", "Corvana II sample MP3 decoder filter",
     TComponentBehaviour::Registers},
    {"qpt2shlext.dll", "{BB0916E6-313F-4667-AAD4-3DB89E665083}", "Corvana II sample shell extension",
     TComponentBehaviour::Registers},
    {"noentry.dll", "{1769202D-FD87-480D-8227-B54B726BBEC2}", "sample component without entry points",
     TComponentBehaviour::NoEntryPoints},
    {"regfail.dll", "{57092A0F-CCEA-4AF8-93DF-9856C7C8BFBA}", "sample component whose registration fails",
     TComponentBehaviour::RegisterFails},
    {"regcrash.dll", "{B9A8217D-F951-4B34-B122-31B1E19FE4C2}", "sample component that crashes",
     TComponentBehaviour::RegisterCrashes},
    {"needhelp.dll", "{D4F490B4-57AA-4E59-8EE2-E6ECCFA3D032}", "sample component with a helper DLL",
     TComponentBehaviour::NeedsHelper},
};

inline constexpr int kProductComponentCount = 6;
inline constexpr int kBuiltComponentCount = sizeof(kBuiltComponents) / sizeof(kBuiltComponents[0]);

// The variants by name (indexes into kBuiltComponents).
inline constexpr int kVariantNoEntryPoints = 6;
inline constexpr int kVariantRegisterFails = 7;
inline constexpr int kVariantRegisterCrashes = 8;
inline constexpr int kVariantNeedsHelper = 9;

// The library that the NeedsHelper variant imports; it lies beside the
// variant and nowhere else.
inline constexpr char kHelperDll[] = "cmphelp.dll";

// Registry key of a component's class, below HKEY_LOCAL_MACHINE, without
// the class id: kClsidKeyPrefix + Clsid, and that + kInprocSubkey.
inline constexpr char kClsidKeyPrefix[] = "Software\\Classes\\CLSID\\";
inline constexpr char kInprocSubkey[] = "\\InprocServer32";
inline constexpr char kThreadingModelValue[] = "ThreadingModel";
inline constexpr char kThreadingModel[] = "Both";

}  // namespace sample
