// Build-time host tool: writes the header with the program's hidden texts.
//   ilb-encipher <output header> <pass phrase> <zip password>
// The zip password is enciphered with the pass phrase (pass-phrase
// encryptor with MAC, DES-EDE2 / SHA-1 generation) and written as
// upper-case hex, so the program never holds it in plain.
#include <cstdio>
#include <fstream>
#include <string>

#include "format/PayloadCrypto.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ilb-encipher <output header> <pass phrase> <text>\n");
        return 2;
    }
    std::string passphrase = argv[2];
    for (char c : passphrase) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            std::fprintf(stderr, "ilb-encipher: the pass phrase must be ASCII letters\n");
            return 1;
        }
    }
    std::string hex = ilb::EncipherTextHex(argv[3], passphrase);
    if (hex.size() > 1023) {
        std::fprintf(stderr, "ilb-encipher: text too long for the 1024-byte buffers\n");
        return 1;
    }
    std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "// Generated at build time by ilb-encipher: do not edit.\n"
               "#pragma once\n"
               "static const char kHiddenTextPassphrase[] = \"" << passphrase << "\";\n"
               "static const char kZipPasswordHidden[] = \"" << hex << "\";\n";
        if (!out) {
            std::fprintf(stderr, "ilb-encipher: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "ilb-encipher: cannot create %s\n", argv[1]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
