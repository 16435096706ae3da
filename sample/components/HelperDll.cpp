// cmphelp.dll: a library that the NeedsHelper test variant imports. It lies
// only beside that variant, so the variant loads only when the loader
// searches the variant's own folder for its imports.
#include <windows.h>

extern "C" __declspec(dllexport) const char* CmpHelperDescription() {
    return "helper found beside it";
}
