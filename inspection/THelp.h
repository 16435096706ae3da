// THelp: the probe object. Exactly one instance, HelpObj, created by the
// form's constructor and alive until the process ends. Its operations keep no
// state between calls.
#pragma once
#include <cstdint>
#include <string>

namespace inspection {

class THelp {
public:
    // ---- software probes (inspection/Probes.cpp)
    void DirectXText(int32_t& major, std::string& text);
    void IEVersion(int32_t& major, std::string& text);
    int KLiteInstalled();

    // ---- the archive's scrambler and payload operations (wizard/TMArchive.cpp,
    // on the functions of archive/)
    // XORs every byte with the archive's scramble byte; applying it twice
    // restores the buffer.
    void Scramble(void* buffer, uint32_t count);
    bool DecryptPayload(const std::string& path);
    // with the form's zip component; false when there is no form
    bool UnzipSingle(const std::string& path, const std::string& memberName);
    bool CheckDigest(const std::string& path, const std::string& digest);
};

// The decimal number at the start of text ("11.0000" gives 11); 0 when the
// text does not start with a digit.
int32_t LeadingDecimal(const std::string& text);

} // namespace inspection
