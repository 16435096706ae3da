/*
 * Turns stop codes into log text. CodeText handles Ok and Unnumbered first, then searches
 * kStopCodes in order. Describe joins the number, text, path and detail, skipping empty parts.
 */
#include "product/StopCodes.h"

namespace product {

const char* CodeText(Code code) {
    if (code == Code::Ok) return "done";
    if (code == Code::Unnumbered) return "registry value cannot be written";
    for (const TCodeText& row : kStopCodes)
        if (row.code == code) return row.text;
    return "unknown";
}

std::string Describe(const TStatus& s) {
    std::string text = std::to_string(s.Number()) + " (" + CodeText(s.code) + ")";
    if (!s.path.empty()) text += ": " + s.path;
    if (!s.detail.empty()) text += ": " + s.detail;
    return text;
}

} // namespace product
