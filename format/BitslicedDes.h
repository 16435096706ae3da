// DES-EDE2 CBC decryption, bitsliced: dozens of blocks at once on the
// widest vector unit the processor offers (AVX2, SSE2, or plain 32-bit
// words), in constant time. CBC decryption has no chain from one block to
// the next (plain block i is D(C[i]) xor C[i-1]), so any number of blocks
// can be decrypted together. Plain C++; the same results as Crypto++'s
// DES_EDE2 in CBC mode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ilb {

namespace bsdes {
struct Kernel;
}

class BitslicedDesEde2 {
public:
    enum Unit { kBest, kPortable, kSse2, kAvx2 };
    // kBest: the widest unit available; another unit only where it is
    // available (see Available), else the portable one.
    explicit BitslicedDesEde2(Unit unit = kBest);
    ~BitslicedDesEde2();
    BitslicedDesEde2(const BitslicedDesEde2&) = delete;
    BitslicedDesEde2& operator=(const BitslicedDesEde2&) = delete;

    // the 16 key bytes of DES-EDE2 (parity bits ignored)
    void SetKey(const uint8_t key[16]);
    // out[i] = D(in[i]) xor in[i - 1] for `blocks` blocks of 8 bytes; the 8
    // bytes before `in` are read as in[-1]. `in` and `out` must not overlap.
    // Several threads may decrypt with one key at the same time.
    void DecryptCbc(const uint8_t* in, uint8_t* out, size_t blocks) const;

    static bool Available(Unit unit);
    // What kBest chooses from now on in this process, for tests and
    // benchmarks: `unit` where available (kBest: the widest again).
    static void SetBest(Unit unit);
    const char* UnitName() const;
    size_t Lanes() const;

private:
    const bsdes::Kernel* kernel_;
    const bsdes::Kernel* narrow_;   // for a rest too small for kernel_'s batch
    std::unique_ptr<uint8_t[]> keyStore_;
    void* key_ = nullptr;           // kernel_'s key, 64-byte aligned
    void* narrowKey_ = nullptr;
    uint8_t rawKey_[16] = {};
};

} // namespace ilb
