#include "system/HiddenText.h"

#include <cryptopp/default.h>
#include <cryptopp/hex.h>

#include <cstring>

// kHiddenTextPassphrase and kZipPasswordHidden, written at build time
#include "HiddenTexts.h"

const char* const kArchiveZipPasswordHex = kZipPasswordHidden;

namespace {
char ResultBuffer[1024];
}

const char* DecipherText(const char* hexText) {
    char text[1024];
    char passphrase[1024];
    std::strncpy(text, hexText ? hexText : "", sizeof text - 1);
    text[sizeof text - 1] = 0;
    size_t length = std::strlen(text);
    std::strncpy(passphrase, kHiddenTextPassphrase, sizeof passphrase - 1);
    passphrase[sizeof passphrase - 1] = 0;

    // No attached output: the decryptor keeps its plain output in its own
    // queue. It is told not to throw on a wrong pass phrase or a bad MAC; a
    // damaged text can still make the cipher's padding check throw, and
    // then the result is the empty text: this routine never fails.
    ResultBuffer[0] = 0;
    try {
        auto* decryptor = new CryptoPP::LegacyDecryptorWithMAC(passphrase, nullptr, false);
        CryptoPP::HexDecoder decoder(decryptor);  // owns the decryptor from here
        decoder.Put(reinterpret_cast<const CryptoPP::byte*>(text), length);
        decoder.MessageEnd();

        CryptoPP::lword available = decoder.MaxRetrievable();
        size_t n = available < sizeof ResultBuffer - 1 ? size_t(available) : sizeof ResultBuffer - 1;
        n = decoder.Get(reinterpret_cast<CryptoPP::byte*>(ResultBuffer), n);
        ResultBuffer[n] = 0;
    } catch (const std::exception&) {
        ResultBuffer[0] = 0;
    }
    return ResultBuffer;
}
