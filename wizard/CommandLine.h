// The class library's command-line parameter functions: ParamStr(0) is the
// program, ParamStr(1..ParamCount) its parameters.
#pragma once
#include <string>
#include <vector>

namespace wizard {

// Splits a command line as the VCL does: blanks (and other characters up to
// ' ') separate parameters, double quotes group blanks into a parameter and
// are removed. Element 0 is the program itself.
std::vector<std::string> SplitParams(const std::string& commandLine);

// ParamCount: the parameters after the program, counted up to the first
// empty one (a quoted "" ends the count, as in the class library).
int ParamCount(const std::vector<std::string>& params);

// ASCII letters A-Z to a-z; every other byte unchanged.
std::string AsciiLower(std::string s);

// The directory part of a path including its final backslash (or slash);
// empty when the path has none.
std::string ExtractFilePath(const std::string& path);

} // namespace wizard
