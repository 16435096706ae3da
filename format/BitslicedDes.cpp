#include "format/BitslicedDes.h"

#include "format/BitslicedDesKernels.h"

#include <atomic>
#include <cstring>

#if defined(ILB_BSDES_X86)
#include <cpuid.h>
#endif

namespace ilb {

using bsdes::Kernel;

namespace {

#if defined(ILB_BSDES_X86)
bool HasSse2() {
    unsigned a, b, c, d;
    return __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2);
}

// AVX2 needs the processor's word and the system's: the system must save
// the upper halves of the registers (XCR0 bits 1 and 2; Windows XP does
// not, so there the answer is no).
bool HasAvx2() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    if (!(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6) != 6) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & bit_AVX2) != 0;
}
#endif

std::atomic<int> bestUnit{BitslicedDesEde2::kBest};

const Kernel* KernelFor(BitslicedDesEde2::Unit unit) {
    if (unit == BitslicedDesEde2::kBest) unit = BitslicedDesEde2::Unit(bestUnit.load());
#if defined(ILB_BSDES_X86)
    static const bool sse2 = HasSse2();
#ifndef ILB_BSDES_NO_AVX2
    static const bool avx2 = sse2 && HasAvx2();
    if ((unit == BitslicedDesEde2::kBest || unit == BitslicedDesEde2::kAvx2) && avx2)
        return &bsdes::kAvx2Kernel;
#endif
    if ((unit == BitslicedDesEde2::kBest || unit == BitslicedDesEde2::kSse2) && sse2)
        return &bsdes::kSse2Kernel;
#endif
    (void)unit;
    return &bsdes::kPortableKernel;
}

// The DES key schedule: PC-1 picks 56 bits of the key into the halves C and
// D, which turn left before each round by kShifts; PC-2 picks the round's 48
// bits from them. Bits are numbered 1 .. 64 from the first byte's top bit.
const uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
const uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                          23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                          41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                          44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

void RoundKeys(const uint8_t key[8], uint8_t out[16][48]) {
    uint8_t cd[56];
    for (int i = 0; i < 56; ++i) {
        int bit = kPC1[i] - 1;
        cd[i] = (key[bit / 8] >> (7 - bit % 8)) & 1;
    }
    int shift = 0;
    for (int round = 0; round < 16; ++round) {
        shift += kShifts[round];
        for (int t = 0; t < 48; ++t) {
            int n = kPC2[t] - 1;   // in C (0 .. 27) or D (28 .. 55), turned left by shift
            int half = n < 28 ? 0 : 28;
            out[round][t] = cd[half + (n - half + shift) % 28];
        }
    }
}

void* Align64(void* p) {
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t(63));
}
} // namespace

BitslicedDesEde2::BitslicedDesEde2(Unit unit) : kernel_(KernelFor(unit)) {
    // the rest of a run of blocks, shorter than a batch, goes through the
    // narrowest kernel that is at least as fast per block
#if defined(ILB_BSDES_X86)
    narrow_ = kernel_ == &bsdes::kPortableKernel ? kernel_ : &bsdes::kSse2Kernel;
#else
    narrow_ = kernel_;
#endif
    keyStore_.reset(new uint8_t[kernel_->keyBytes + narrow_->keyBytes + 64]);
    key_ = Align64(keyStore_.get());
    narrowKey_ = static_cast<uint8_t*>(key_) + kernel_->keyBytes;
    SetKey(rawKey_);
}

BitslicedDesEde2::~BitslicedDesEde2() = default;

void BitslicedDesEde2::SetKey(const uint8_t key[16]) {
    std::memcpy(rawKey_, key, 16);
    uint8_t bits[2][16][48];
    RoundKeys(key, bits[0]);
    RoundKeys(key + 8, bits[1]);
    kernel_->expand(bits, key_);
    if (narrow_ != kernel_) narrow_->expand(bits, narrowKey_);
}

void BitslicedDesEde2::DecryptCbc(const uint8_t* in, uint8_t* out, size_t blocks) const {
    size_t batches = blocks / kernel_->lanes;
    if (batches) kernel_->decrypt(key_, in, out, batches);
    size_t done = batches * kernel_->lanes;
    in += 8 * done;
    out += 8 * done;
    blocks -= done;
    if (!blocks) return;
    const void* key = narrow_ == kernel_ ? key_ : narrowKey_;
    batches = blocks / narrow_->lanes;
    if (batches) narrow_->decrypt(key, in, out, batches);
    done = batches * narrow_->lanes;
    in += 8 * done;
    out += 8 * done;
    blocks -= done;
    if (!blocks) return;
    // the last few blocks in a whole batch of the narrow kernel, filled up
    // with zeros (at most 128 blocks: 1 KiB each way, on the stack)
    alignas(16) uint8_t inBatch[8 + 8 * 128];
    alignas(16) uint8_t outBatch[8 * 128];
    const size_t lanes = narrow_->lanes;
    std::memset(inBatch, 0, 8 + 8 * lanes);
    std::memcpy(inBatch, in - 8, 8 + 8 * blocks);
    narrow_->decrypt(key, inBatch + 8, outBatch, 1);
    std::memcpy(out, outBatch, 8 * blocks);
}

bool BitslicedDesEde2::Available(Unit unit) {
    switch (unit) {
    case kBest:
    case kPortable:
        return true;   // (kBest: whatever it stands for)
    case kSse2:
        return KernelFor(kSse2) != &bsdes::kPortableKernel;
    case kAvx2:
        return KernelFor(kAvx2) != &bsdes::kPortableKernel;
    }
    return false;
}

void BitslicedDesEde2::SetBest(Unit unit) { bestUnit.store(unit); }

const char* BitslicedDesEde2::UnitName() const { return kernel_->name; }

size_t BitslicedDesEde2::Lanes() const { return kernel_->lanes; }

} // namespace ilb
