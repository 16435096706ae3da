// The header check of the installation archive, on the first click of the
// install: codes 1-4 through CriticalError, version and date on Pg2.
#include <windows.h>

#include "archive/IlbFormat.h"
#include "inspection/THelp.h"
#include "wizard/TM.h"

namespace {
// closes the archive on every path, also when CriticalError unwinds
struct FileHandle {
    HANDLE h;
    explicit FileHandle(HANDLE handle) : h(handle) {}
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    // reads up to count bytes forward; returns how many arrived
    DWORD Read(void* buffer, DWORD count) {
        DWORD total = 0;
        while (h != INVALID_HANDLE_VALUE && total < count) {
            DWORD got = 0;
            if (!ReadFile(h, static_cast<char*>(buffer) + total, count - total, &got, nullptr) ||
                got == 0)
                break;
            total += got;
        }
        return total;
    }
};
} // namespace

void TM::CheckArchiveHeader() {
    std::string path = ExeDir + "qptinst.ilb";
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        CriticalError(1);

    uint8_t signature[ilb::kSignatureSize];
    uint8_t header[ilb::kHeaderSize];
    {
        FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        bool shortSignature = file.Read(signature, sizeof signature) < sizeof signature;
        bool badSignature = !shortSignature && !ilb::SignatureMatches(signature);
        bool shortHeader = !shortSignature && !badSignature &&
                           file.Read(header, sizeof header) < sizeof header;
        if (shortSignature || badSignature || shortHeader) {
            CloseHandle(file.h);
            file.h = INVALID_HANDLE_VALUE;
            CriticalError(shortSignature ? 2 : badSignature ? 3 : 4);
        }
    }
    THelp local;
    (HelpObj ? HelpObj : &local)->Scramble(header, sizeof header);
    Header = ilb::DecodeHeader(header);

    if (Version) Version->SetCaption(ilb::VersionText(Header));
    if (Label6) Label6->SetCaption(ilb::BuildDateText(Header));
}
