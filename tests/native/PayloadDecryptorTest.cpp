// The copy step's payload decryptor (ilb::PayloadDecryptor) against the
// library's own LegacyDecryptorWithMAC (ilb::DecryptBytes): for every
// payload, whole or damaged anywhere, fed in pieces of any size and with its
// slices decrypted in any order or on another thread, both agree on whether
// it decrypts and on the plain bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "format/BitslicedDes.h"
#include "format/PayloadCrypto.h"

namespace {

const char kPass[] = "QuorvalMantis";

std::string Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(rng());
    return s;
}

struct Result {
    bool ok = false;
    std::string plain;
};

// split: how slices are run (empty: on the calling thread, in order)
Result Decrypt(const std::string& cipher, size_t piece,
               const ilb::PayloadDecryptor::Splitter& split = {},
               const std::string& pass = kPass) {
    Result r;
    ilb::PayloadDecryptor d(
        pass,
        [&](const uint8_t* p, size_t n) {
            r.plain.append(reinterpret_cast<const char*>(p), n);
            return true;
        },
        split);
    for (size_t at = 0; at < cipher.size(); at += piece)
        d.Put(cipher.data() + at, std::min(piece, cipher.size() - at));
    r.ok = d.Finish();
    return r;
}

Result Reference(const std::string& cipher, const std::string& pass = kPass) {
    Result r;
    r.ok = ilb::DecryptBytes(cipher, pass, r.plain);
    return r;
}

void ExpectSame(const std::string& cipher, size_t piece, const std::string& what,
                const ilb::PayloadDecryptor::Splitter& split = {}) {
    Result want = Reference(cipher), got = Decrypt(cipher, piece, split);
    ASSERT_EQ(got.ok, want.ok) << what << ", pieces of " << piece;
    if (want.ok) {
        ASSERT_EQ(got.plain, want.plain) << what << ", pieces of " << piece;
    }
}

// slices run last to first: no slice may depend on another's output
void Backwards(size_t count, const ilb::PayloadDecryptor::Work& work) {
    for (size_t k = count; k-- > 0;) work(k);
}

// odd slices on a second thread, even ones here, at the same time
void TwoThreads(size_t count, const ilb::PayloadDecryptor::Work& work) {
    std::thread other([&] {
        for (size_t k = 1; k < count; k += 2) work(k);
    });
    for (size_t k = 0; k < count; k += 2) work(k);
    other.join();
}

TEST(PayloadDecryptor, AgreesWithTheLibraryForEveryLengthAndPieceSize) {
    for (size_t n : {0, 1, 7, 8, 11, 12, 19, 20, 21, 27, 28, 29, 64, 1000}) {
        std::string cipher = ilb::EncryptBytes(Random(n, unsigned(n)), kPass);
        for (size_t piece : {1, 3, 8, 15, 16, 17, 4096})
            ExpectSame(cipher, piece, "length " + std::to_string(n));
    }
}

// Every payload length up to 4 KiB, each fed in pieces of a size that
// changes with the length (1 .. 300 bytes, and whole), on every vector unit
// of the bitsliced DES.
TEST(PayloadDecryptor, AgreesWithTheLibraryOnEveryLengthUpTo4KiBOnEveryUnit) {
    using Unit = ilb::BitslicedDesEde2::Unit;
    std::vector<Unit> units;
    for (Unit unit : {Unit::kPortable, Unit::kSse2, Unit::kAvx2})
        if (ilb::BitslicedDesEde2::Available(unit)) units.push_back(unit);
    for (size_t n = 0; n <= 4096; ++n) {
        std::string cipher = ilb::EncryptBytes(Random(n, unsigned(n)), kPass);
        Result want = Reference(cipher);
        ASSERT_TRUE(want.ok) << n;
        for (Unit unit : units) {
            ilb::BitslicedDesEde2::SetBest(unit);
            for (size_t piece : {1 + n * 7 % 300, cipher.size() + 1}) {
                Result got = Decrypt(cipher, piece);
                ASSERT_TRUE(got.ok && got.plain == want.plain)
                    << "length " << n << ", pieces of " << piece << ", unit " << int(unit);
            }
        }
    }
    ilb::BitslicedDesEde2::SetBest(Unit::kBest);
}

// Large payloads in pieces of every kind: smaller than a block, not a
// multiple of one, across the 16 KiB slices, the whole payload; slices on
// the calling thread, backwards, on two threads.
TEST(PayloadDecryptor, AgreesOnLargePayloadsWithEveryPieceAndSliceSplit) {
    for (size_t n : {size_t(1) << 20, size_t(3 * 16384 - 21), size_t(2500000 + 3)}) {
        std::string cipher = ilb::EncryptBytes(Random(n, unsigned(n)), kPass);
        for (size_t piece : {size_t(5), size_t(4099), size_t(16384), size_t(16385),
                             size_t(65536 + 8), cipher.size()}) {
            if (piece < 100 && n > (1 << 20)) continue;   // (slow, and nothing new)
            ExpectSame(cipher, piece, "length " + std::to_string(n));
            ExpectSame(cipher, piece, "length " + std::to_string(n) + ", backwards", Backwards);
            ExpectSame(cipher, piece, "length " + std::to_string(n) + ", two threads", TwoThreads);
        }
    }
}

TEST(PayloadDecryptor, SlicesInAnyOrderAndOnTwoThreadsGiveTheSameBytes) {
    // several slices per piece, the last one short
    std::string plain = Random(3 * ilb::PayloadDecryptor::kSliceBytes + 12345, 7);
    std::string cipher = ilb::EncryptBytes(plain, kPass);
    for (size_t piece : {size_t(1) << 20, size_t(200000), cipher.size()}) {
        Result a = Decrypt(cipher, piece, Backwards), b = Decrypt(cipher, piece, TwoThreads);
        ASSERT_TRUE(a.ok && b.ok) << piece;
        EXPECT_EQ(a.plain, plain);
        EXPECT_EQ(b.plain, plain);
    }
}

TEST(PayloadDecryptor, AgreesWithTheLibraryOnEveryDamage) {
    std::string cipher = ilb::EncryptBytes(Random(100, 3), kPass);
    // a flipped bit in the salt, the key check, the data, the MAC, the padding
    for (size_t at = 0; at < cipher.size(); ++at) {
        std::string bad = cipher;
        bad[at] = char(bad[at] ^ 0x10);
        ExpectSame(bad, 5, "bit flipped at " + std::to_string(at));
    }
    // cut short anywhere, or longer than written
    for (size_t keep = 0; keep < cipher.size(); ++keep)
        ExpectSame(cipher.substr(0, keep), 8, "cut to " + std::to_string(keep));
    ExpectSame(cipher + std::string(8, 'x'), 8, "a block more");
    ExpectSame(cipher + "x", 8, "a byte more");
    EXPECT_FALSE(Decrypt(cipher, 8, {}, "QuorvalMantiz").ok);
    EXPECT_TRUE(Decrypt(cipher, 8).ok);
}

TEST(PayloadDecryptor, RefusedWriteFailsAsAWriteAndStopsTheWrites) {
    std::string cipher = ilb::EncryptBytes(Random(50000, 5), kPass);
    int writes = 0;
    ilb::PayloadDecryptor d(kPass, [&](const uint8_t*, size_t) { return ++writes < 2; });
    for (size_t at = 0; at < cipher.size(); at += 1000)
        d.Put(cipher.data() + at, std::min<size_t>(1000, cipher.size() - at));
    EXPECT_FALSE(d.Finish());
    EXPECT_TRUE(d.WriteFailed());
    EXPECT_EQ(writes, 2);

    ilb::PayloadDecryptor wrong("QuorvalMantiz", [](const uint8_t*, size_t) { return true; });
    wrong.Put(cipher.data(), cipher.size());
    EXPECT_FALSE(wrong.Finish());
    EXPECT_FALSE(wrong.WriteFailed());
}

// One decryptor restarted for payload after payload (as the copy step's
// reader keeps one) gives each the result a fresh one gives, whatever the
// payload before it left behind: a failure half-way, bytes still pending,
// a refused write.
TEST(PayloadDecryptor, RestartedForEachPayloadAgreesWithAFreshOne) {
    std::string good = ilb::EncryptBytes(Random(70000, 7), kPass);
    std::string small = ilb::EncryptBytes(Random(3, 8), kPass);
    std::string flipped = good;
    flipped[40000] = char(flipped[40000] ^ 1);
    struct Case {
        std::string cipher;
        bool refuse;
        const char* what;
    } cases[] = {
        {good, false, "a good payload"},
        {flipped, false, "damaged in the middle"},
        {small, false, "a small one after the damaged one"},
        {good.substr(0, 33333), false, "cut short inside a block"},
        {good, true, "a write refused"},
        {"", false, "nothing at all"},
        {good, false, "a good one last"},
    };
    std::string plain;
    bool refuse = false;
    ilb::PayloadDecryptor d(kPass, nullptr);
    for (const Case& c : cases) {
        plain.clear();
        refuse = c.refuse;
        d.Restart([&](const uint8_t* p, size_t n) {
            if (refuse) return false;
            plain.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        for (size_t at = 0; at < c.cipher.size(); at += 4096)
            d.Put(c.cipher.data() + at, std::min<size_t>(4096, c.cipher.size() - at));
        bool ok = d.Finish();
        Result want = Reference(c.cipher);
        EXPECT_EQ(ok, want.ok && !c.refuse) << c.what;
        EXPECT_EQ(d.WriteFailed(), want.ok && c.refuse) << c.what;
        if (ok) {
            EXPECT_EQ(plain, want.plain) << c.what;
        }
    }
}

} // namespace
