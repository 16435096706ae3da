// libFuzzer target: the checks of the values that the download's information
// file brings from the network (the file itself is read by Windows' profile
// functions): the installer's name ("exe"), which is joined to the setup
// folder, and the announced "size". The input is two lines: name, size.
// A name that passes must be a plain file name of the setup folder that is
// none of the setup's own files; a size must be -1 or exactly the number
// written.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "download/PackName.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void CheckName(const std::string& name) {
    if (dl::CheckPackName(name) != dl::pnOk) return;
    if (name.empty() || name.size() > dl::kMaxPackNameLength) std::abort();
    if (name.find_first_of("/\\:*?\"<>|~") != std::string::npos) std::abort();
    for (unsigned char c : name)
        if (c < 32 || c >= 127) std::abort();
    std::string lower = Lower(name);
    if (lower.size() < 5 || lower.compare(lower.size() - 4, 4, ".exe") != 0) std::abort();
    if (name.front() == '.' || name.front() == ' ' || name.back() == '.' || name.back() == ' ')
        std::abort();
    for (const char* own : dl::kSetupOwnFiles)
        if (lower == Lower(own)) std::abort();
    std::string base = lower.substr(0, lower.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    if (base == "con" || base == "nul" || base == "aux" || base == "prn") std::abort();
}

void CheckSize(const std::string& text) {
    int32_t size = dl::ParseInfoSize(text);
    if (size == -1) return;
    // the same number again, read by the C library from the same text
    if (text.empty()) std::abort();
    for (size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') std::abort();
    size_t skip = text[0] == '+' ? 1 : 0;
    std::string digits = text.substr(skip);
    long long v = std::strtoll(digits.c_str(), nullptr, 10);
    if (v != size) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\n');
    std::string name = input.substr(0, cut);
    std::string sizeText = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    CheckName(name);
    CheckSize(sizeText);
    return 0;
}
