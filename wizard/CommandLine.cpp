/*
 * Rebuilds the class library's command-line handling: SplitParams turns the raw line into
 * parameters, ParamCount counts them the library's way, and two small helpers lower-case ASCII
 * letters and cut a path down to its folder.
 */
#include "wizard/CommandLine.h"

namespace wizard {

std::vector<std::string> SplitParams(const std::string& commandLine) {
    std::vector<std::string> params;
    size_t i = 0, n = commandLine.size();
    for (;;) {
        while (i < n && (unsigned char)commandLine[i] <= ' ')
            ++i;
        if (i >= n)
            break;
        std::string p;
        bool quoted = false;
        // A quote toggles quoting and is dropped, so blanks inside quotes are kept. Example: a"b
        // c"d gives one parameter, ab cd, and "" gives an empty one.
        while (i < n && ((unsigned char)commandLine[i] > ' ' || quoted)) {
            if (commandLine[i] == '"')
                quoted = !quoted;
            else
                p += commandLine[i];
            ++i;
        }
        params.push_back(p);
    }
    return params;
}

int ParamCount(const std::vector<std::string>& params) {
    // The class library counts parameters up to the first empty one: in
    // `setup.exe /u ""` the quoted nothing ends the count at 1.
    int count = 0;
    // The count starts at 1, skipping the program itself.
    for (size_t i = 1; i < params.size() && !params[i].empty(); ++i)
        ++count;
    return count;
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string ExtractFilePath(const std::string& path) {
    // A colon also counts as a separator, so C:file gives C:.
    size_t p = path.find_last_of("\\/:");
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

} // namespace wizard
