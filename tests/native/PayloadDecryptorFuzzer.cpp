// libFuzzer target, differential: the payload decryptor (bitsliced DES,
// pieces, slices) must give exactly what Crypto++'s LegacyDecryptorWithMAC
// gives (ilb::DecryptBytes), the same plain bytes or the same refusal.
//
// Input: a control byte, two bytes of piece size, four of a position, then
// the rest. Control bit 0 clear: the rest is a plain text, enciphered by the
// library (with the salt it draws from the clock) and then damaged at the
// position as control bits 1-2 say (a flipped bit, cut short there, a byte
// more, left whole); bit 0 set: the rest is taken as the payload itself.
// Bit 3: slices run last to first; bit 4: the wrong pass phrase for both;
// bits 5-6: the vector unit (the widest, 32-bit words, SSE2).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "format/BitslicedDes.h"
#include "format/PayloadCrypto.h"

namespace {
const char kPass[] = "QuorvalMantis";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7 || size > 70000) return 0;
    const unsigned control = data[0];
    size_t piece = (size_t(data[1]) | size_t(data[2]) << 8) % 20000 + 1;
    size_t at = size_t(data[3]) | size_t(data[4]) << 8 | size_t(data[5]) << 16 |
                size_t(data[6]) << 24;
    std::string rest(reinterpret_cast<const char*>(data) + 7, size - 7);
    std::string cipher;
    if (control & 1) {
        cipher = rest;
    } else {
        cipher = ilb::EncryptBytes(rest, kPass);
        at %= cipher.size();
        switch ((control >> 1) & 3) {
        case 0: cipher[at] = char(cipher[at] ^ (1 << (at % 8))); break;
        case 1: cipher.resize(at); break;
        case 2: cipher.push_back(char(at)); break;
        default: break;
        }
    }
    const std::string pass = (control & 16) ? "QuorvalMantiz" : kPass;

    std::string want;
    bool wantOk = ilb::DecryptBytes(cipher, pass, want);

    using Unit = ilb::BitslicedDesEde2::Unit;
    const Unit units[4] = {Unit::kBest, Unit::kPortable, Unit::kSse2, Unit::kBest};
    ilb::BitslicedDesEde2::SetBest(units[(control >> 5) & 3]);
    std::string got;
    ilb::PayloadDecryptor::Splitter split;
    if (control & 8)
        split = [](size_t count, const ilb::PayloadDecryptor::Work& work) {
            for (size_t k = count; k-- > 0;) work(k);
        };
    ilb::PayloadDecryptor d(
        pass,
        [&](const uint8_t* p, size_t n) {
            got.append(reinterpret_cast<const char*>(p), n);
            return true;
        },
        split);
    for (size_t i = 0; i < cipher.size(); i += piece)
        d.Put(cipher.data() + i, std::min(piece, cipher.size() - i));
    bool gotOk = d.Finish();
    if (gotOk != wantOk) std::abort();
    if (wantOk && got != want) std::abort();
    // a payload whose MAC fails may have handed out bytes, but never more
    // than the library decrypted
    if (!(control & 1) && !wantOk && got.size() > cipher.size()) std::abort();
    return 0;
}
