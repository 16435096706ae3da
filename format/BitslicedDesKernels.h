// The kernels of the bitsliced DES-EDE2 decryption (format/BitslicedDes.h),
// one per vector width, each in its own file compiled for the instruction
// set it needs. Only plain types here: the kernel files include nothing that
// could bring an inline function compiled for a wider instruction set into
// the rest of the program.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ilb {
namespace bsdes {

// Round keys of DES-EDE2 decryption as bits (0 or 1): [key][round][bit],
// key 0 the first DES key, rounds in encryption order, bit t the one XORed
// with the t-th bit of the expanded right half (S-box t / 6, input t % 6).
using RoundKeyBits = uint8_t[2][16][48];

struct Kernel {
    const char* name;
    size_t lanes;      // blocks decrypted together
    size_t keyBytes;   // size of the expanded key, aligned to 64 bytes
    // writes the key in the kernel's form to `key` (64-byte aligned)
    void (*expand)(const RoundKeyBits& bits, void* key);
    // DES-EDE2 CBC decryption of `batches` x `lanes` blocks: block i of the
    // output is D(in[i]) xor in[i - 1]; the 8 bytes before `in` are read.
    // `in` and `out` must not overlap.
    void (*decrypt)(const void* key, const uint8_t* in, uint8_t* out, size_t batches);
};

extern const Kernel kPortableKernel;   // 32-bit words, any processor
#if defined(__i386__) || defined(__x86_64__)
#define ILB_BSDES_X86 1
extern const Kernel kSse2Kernel;       // 128 blocks
#ifndef ILB_BSDES_NO_AVX2
extern const Kernel kAvx2Kernel;       // 256 blocks
#endif
#endif

} // namespace bsdes
} // namespace ilb
