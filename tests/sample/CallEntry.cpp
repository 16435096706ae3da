// sample_call_entry <component> <entry point>
// Loads the component by its full path, calls the named entry point
// (HRESULT __stdcall, no arguments) and ends with its result. An exception
// inside it ends the process with the exception's code instead, without
// any crash dialog: the test that starts this program reads the code.
// 0xE0000001 when the file does not load, 0xE0000002 when the entry point
// is missing.
#include <windows.h>

namespace {

LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* info) {
    ExitProcess(info->ExceptionRecord->ExceptionCode);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndWithExceptionCode);
    HMODULE dll = LoadLibraryExA(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!dll)
        return static_cast<int>(0xE0000001);
    using Entry = HRESULT(__stdcall*)();
    auto entry = reinterpret_cast<Entry>(GetProcAddress(dll, argv[2]));
    if (!entry)
        return static_cast<int>(0xE0000002);
    HRESULT hr = entry();
    FreeLibrary(dll);
    return static_cast<int>(hr);
}
