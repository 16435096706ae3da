// The bitsliced DES-EDE2 CBC decryption against Crypto++'s, on every vector
// unit this processor has: every length up to 4 KiB, long runs, any
// alignment, random and degenerate keys, two threads on one key.
#include <gtest/gtest.h>

#include <cryptopp/des.h>
#include <cryptopp/modes.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "format/BitslicedDes.h"

namespace {

using Unit = ilb::BitslicedDesEde2::Unit;

std::vector<uint8_t> Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = uint8_t(rng());
    return v;
}

// Crypto++: CBC decryption of `blocks` blocks of data[8 ..] with data[0 .. 8) as the IV
std::vector<uint8_t> Reference(const uint8_t key[16], const std::vector<uint8_t>& data) {
    // Crypto++ runs two-key triple DES because the key is 16 bytes long, and it takes the first 8
    // bytes of data as the IV. The data must therefore hold at least those 8 bytes.
    CryptoPP::CBC_Mode<CryptoPP::DES_EDE2>::Decryption d(key, 16, data.data());
    std::vector<uint8_t> out(data.size() - 8);
    // ProcessData is called only when there is at least one block, so zero blocks return an empty
    // vector.
    if (!out.empty()) d.ProcessData(out.data(), data.data() + 8, out.size());
    return out;
}

std::vector<uint8_t> Bitsliced(const ilb::BitslicedDesEde2& des, const std::vector<uint8_t>& data,
                               size_t shift = 0) {
    // (shifted by `shift` bytes from where the vector put it)
    std::vector<uint8_t> in(data.size() + shift), out(data.size() - 8 + shift);
    // The copy lands `shift` bytes into `in`, so both pointers passed to DecryptCbc sit off the
    // vector's own alignment. For example, shift 3 puts the first cipher block at in.data() + 11.
    std::copy(data.begin(), data.end(), in.begin() + shift);
    // The input pointer skips the 8 IV bytes, and the count is whole blocks. For example, 80 bytes
    // of data give (80 - 8) / 8 = 9 blocks.
    des.DecryptCbc(in.data() + shift + 8, out.data() + shift, (data.size() - 8) / 8);
    // Only the bytes from `shift` on are returned, so the padding in front never enters the
    // comparison with Reference.
    return std::vector<uint8_t>(out.begin() + shift, out.end());
}

std::vector<Unit> Units() {
    // The portable unit is always tested. SSE2 and AVX2 are added only when Available reports them
    // on this processor.
    std::vector<Unit> units{Unit::kPortable};
    for (Unit u : {Unit::kSse2, Unit::kAvx2})
        if (ilb::BitslicedDesEde2::Available(u)) units.push_back(u);
    return units;
}

TEST(BitslicedDes, AgreesWithTheLibraryOnEveryLengthUpTo4KiB) {
    std::vector<uint8_t> key = Random(16, 1);
    for (Unit unit : Units()) {
        ilb::BitslicedDesEde2 des(unit);
        des.SetKey(key.data());
        // The loop covers 513 lengths, from 0 to 512 blocks of 8 bytes. Each length gets its own
        // data, seeded by its block count.
        for (size_t blocks = 0; blocks <= 512; ++blocks) {
            std::vector<uint8_t> data = Random(8 + 8 * blocks, unsigned(blocks));
            ASSERT_EQ(Bitsliced(des, data), Reference(key.data(), data))
                << des.UnitName() << ", " << blocks << " blocks";
        }
    }
}

TEST(BitslicedDes, AgreesOnLongRunsAnyAlignmentAndManyKeys) {
    for (Unit unit : Units()) {
        ilb::BitslicedDesEde2 des(unit);
        for (unsigned seed = 0; seed < 40; ++seed) {
            std::vector<uint8_t> key = Random(16, 100 + seed);
            // Seeds 0 to 2 swap in degenerate keys in place of the random one. Seed 2 changes only
            // the second 8-byte half.
            if (seed == 0) key.assign(16, 0);
            if (seed == 1) key.assign(16, 0xFF);
            if (seed == 2) std::fill(key.begin() + 8, key.end(), 0x5A);   // K2 differs only
            des.SetKey(key.data());
            // The first four seeds run 70000 blocks each. The others take 1 + (seed * 977) % 3000
            // blocks, so seed 4 gives 1 + 3908 % 3000 = 909.
            size_t blocks = seed < 4 ? 70000 : 1 + (seed * 977) % 3000;
            std::vector<uint8_t> data = Random(8 + 8 * blocks, seed);
            // seed % 8 cycles the buffer offset through 0 to 7 bytes across the 40 keys.
            ASSERT_EQ(Bitsliced(des, data, seed % 8), Reference(key.data(), data))
                << des.UnitName() << ", key " << seed << ", " << blocks << " blocks";
        }
    }
}

TEST(BitslicedDes, TwoThreadsOnOneKey) {
    std::vector<uint8_t> key = Random(16, 9);
    // No unit is passed, so this test uses whatever unit the default constructor picks.
    ilb::BitslicedDesEde2 des;
    des.SetKey(key.data());
    std::vector<uint8_t> a = Random(8 + 8 * 20011, 1), b = Random(8 + 8 * 333, 2);
    std::vector<uint8_t> ra, rb;
    // This thread decrypts a long buffer 20 times while the main thread decrypts a short one 400
    // times. Both go through the same object and key, so state shared between calls would show up
    // as a mismatch.
    std::thread other([&] {
        for (int i = 0; i < 20; ++i) ra = Bitsliced(des, a);
    });
    for (int i = 0; i < 400; ++i) rb = Bitsliced(des, b);
    other.join();
    // The results are read only after join, so ra is no longer being written by the other thread.
    EXPECT_EQ(ra, Reference(key.data(), a));
    EXPECT_EQ(rb, Reference(key.data(), b));
}

} // namespace
