// Helpers of the archive tests: a private folder, files, zips.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace testutil {

// a fresh folder below the temp folder, removed with everything in it
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }  // ends with '\'
    std::string operator/(const std::string& name) const { return path_ + name; }
private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& data);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
std::string Noise(size_t n, unsigned seed);
// A zip (minizip) with the given members; traditional encryption when the
// password is not empty.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
             const std::string& password);
// the folder of the running program, ending with '\'
std::string ProgramDir();
// every file below dir (relative paths)
std::vector<std::string> ListFiles(const std::string& dir);

} // namespace testutil
