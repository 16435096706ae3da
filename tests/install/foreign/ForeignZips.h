// Payload zips of other zip writers (foreign_zips.py wrote them), their
// damaged copies, and an installation archive of one entry around a zip:
// shared by the native verify test and the in-process test that holds
// verify and the copy step against each other. Plain C++.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "format/IlbFormat.h"
#include "format/PayloadCrypto.h"

namespace foreign {

struct ZipCase {
    std::string name;      // how the zip was made
    std::string stored;    // the entry's stored name
    std::string content;   // the member's content
    std::string zip;       // the payload zip's bytes
    bool good = true;      // false: a damaged copy
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline uint32_t Get16(const std::string& z, size_t at) {
    return at + 2 <= z.size() ? uint32_t(uint8_t(z[at])) | uint32_t(uint8_t(z[at + 1])) << 8 : 0;
}
inline uint32_t Get32(const std::string& z, size_t at) { return Get16(z, at) | Get16(z, at + 2) << 16; }
inline void Put32(std::string& z, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) z[at + i] = char((v >> (8 * i)) & 0xff);
}

// The cases listed in dir/cases.txt ("<name> <stored name> <content file>");
// folder ends with the separator. Empty when the list cannot be read.
inline std::vector<ZipCase> LoadCases(const std::string& folder) {
    std::vector<ZipCase> cases;
    std::ifstream list(folder + "cases.txt");
    std::string name, stored, contentFile;
    while (list >> name >> stored >> contentFile) {
        ZipCase c;
        c.name = name;
        c.stored = stored;
        c.content = ReadAll(folder + contentFile);
        c.zip = ReadAll(folder + name + ".zip");
        cases.push_back(c);
    }
    return cases;
}

// Damaged copies of a sound one-member zip: a byte of the member's data
// changed, the zip cut short in its directory, and the directory announcing
// one packed byte less than there is.
inline std::vector<ZipCase> DamagedCopies(const ZipCase& sound) {
    std::vector<ZipCase> out;
    const std::string& z = sound.zip;
    size_t end = z.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || z.size() < 30) return out;
    size_t central = Get32(z, end + 16);
    size_t data = 30 + Get16(z, 26) + Get16(z, 28);
    uint32_t packed = Get32(z, central + 20);
    auto add = [&](const char* what, std::string bytes) {
        ZipCase c = sound;
        c.name += what;
        c.zip = std::move(bytes);
        c.good = false;
        out.push_back(c);
    };
    std::string flipped = z;
    flipped[data + packed / 2] ^= 0x20;
    add("-flipped", flipped);
    add("-cut", z.substr(0, central + (end - central) / 2));
    std::string shorter = z;
    Put32(shorter, central + 20, packed - 1);
    add("-short", shorter);
    return out;
}

// An archive of one entry of kind 1 whose payload is zip encrypted with the
// pass phrase, and whose digest is that of content.
inline std::string OneEntryArchive(const ZipCase& c, const std::string& passphrase,
                                   uint8_t scrambleByte) {
    std::string out(reinterpret_cast<const char*>(ilb::kSignature), ilb::kSignatureSize);
    ilb::ArchiveHeader h;
    h.VersionMajor = 2, h.VersionMinor = 1, h.VersionBuild = 3;
    std::strcpy(h.BuildDate, "2026-12-13");
    h.EntryCount = 1;
    uint8_t hb[ilb::kHeaderSize];
    ilb::EncodeHeader(h, hb);
    ilb::ScrambleBytes(hb, sizeof hb, scrambleByte);
    out.append(reinterpret_cast<const char*>(hb), sizeof hb);
    const std::string payload = ilb::EncryptBytes(c.zip, passphrase);
    const std::string digest = ilb::Md5Hex(c.content.data(), c.content.size());
    ilb::EntryRecord r;
    r.Kind = 1;
    std::strncpy(r.StoredName, c.stored.c_str(), sizeof r.StoredName - 1);
    r.Size = uint32_t(payload.size());
    uint8_t rb[ilb::kRecordSize];
    ilb::EncodeRecord(r, rb);
    ilb::ScrambleBytes(rb, sizeof rb, scrambleByte);
    out += char(digest.size());
    out += digest;
    out.append(reinterpret_cast<const char*>(rb), sizeof rb);
    out += payload;
    return out;
}

} // namespace foreign
