/*
 * Copies a stored name unchanged when it is all ASCII or the target is 1252; otherwise it decodes
 * 1252 to UTF-16, encodes to the target without best-fit look-alikes, and checks that decoding
 * back gives the same UTF-16, so any lost letter returns false with ansi empty.
 */
#include "system/ArchiveNames.h"

namespace sys {

bool ArchiveNameAsAnsi(const std::string& stored, std::string& ansi, UINT codePage) {
    ansi.clear();
    const UINT target = codePage == CP_ACP ? GetACP() : codePage;
    bool ascii = true;
    for (unsigned char c : stored) ascii = ascii && c < 0x80;
    // An empty name counts as ASCII and is copied here, so the conversions below never see a zero
    // length.
    if (ascii || target == 1252) {
        ansi = stored;
        return true;
    }
    int n = MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, stored.data(), int(stored.size()),
                                nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, stored.data(), int(stored.size()), &wide[0], n);
    // (a UTF-8 code page holds every letter and takes neither the flag nor
    // the question)
    const bool utf8 = target == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL lost = FALSE;
    int m = WideCharToMultiByte(target, flags, wide.data(), n, nullptr, 0, nullptr,
                                utf8 ? nullptr : &lost);
    // A letter the target lacks becomes its default character and sets lost, so the name is
    // refused rather than written with a substitute.
    if (m <= 0 || lost) return false;
    std::string out(size_t(m), '\0');
    WideCharToMultiByte(target, flags, wide.data(), n, &out[0], m, nullptr, utf8 ? nullptr : &lost);
    if (lost) return false;
    // and back: the same letters, not look-alikes
    int k = MultiByteToWideChar(target, 0, out.data(), m, nullptr, 0);
    std::wstring back(size_t(k > 0 ? k : 0), L'\0');
    if (k > 0) MultiByteToWideChar(target, 0, out.data(), m, &back[0], k);
    if (back != wide) return false;
    ansi = out;
    return true;
}

} // namespace sys
