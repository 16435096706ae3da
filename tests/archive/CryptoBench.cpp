// Throughput of the payload decryptor's building blocks in memory, one core:
// DES-EDE2 in CBC mode (decrypt: Crypto++'s and our bitsliced one on each
// vector unit the processor has), SHA-1, HMAC/SHA-1 and MD5 on their own, and
// the whole pass-phrase decryption (DES-EDE2 + HMAC/SHA-1 check) that every
// payload goes through (Crypto++'s, and the copy step's decryptor on one
// thread). Prints MB/s (median of five samples each) and the
// processor features Crypto++ found, so builds of the library can be compared.
// The rate is taken over the thread's processor time (so that other work on
// a shared machine does not enter the figure), the wall-clock rate beside it.
//   crypto_bench [megabytes]
#include <windows.h>

#include <cryptopp/cpu.h>
#include <cryptopp/default.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/hmac.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "format/BitslicedDes.h"
#include "format/PayloadCrypto.h"

using namespace CryptoPP;

namespace {

struct Rate {
    double cpu = 0, wall = 0;  // MB per second of processor time, of wall-clock time
};

double ThreadCpuSeconds() {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
    auto value = [](const FILETIME& f) {
        return double(uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e7;
    };
    return value(kernel) + value(user);
}

// step() processes `bytes`; one sample repeats it for at least a quarter of
// a second of processor time (the clock counts in steps of about 10 ms).
Rate MedianRate(size_t bytes, const std::function<void()>& step) {
    std::vector<double> cpu, wall;
    for (int i = 0; i < 5; ++i) {
        double c0 = ThreadCpuSeconds(), c = 0;
        auto t0 = std::chrono::steady_clock::now();
        double done = 0;
        do {
            step();
            done += double(bytes) / (1 << 20);
            c = ThreadCpuSeconds() - c0;
        } while (c < 0.25);
        double w = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu.push_back(done / c);
        wall.push_back(done / w);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

std::string Bytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    size_t mb = argc > 1 ? size_t(std::atoi(argv[1])) : 16;
    if (mb == 0) mb = 16;
    const size_t size = mb << 20;
    const std::string data = Bytes(size, 7);
    std::string out(size, '\0');
    bool ok = true;
    // keeps the optimiser from dropping results nobody reads
    volatile unsigned sink = 0;

    const byte key[DES_EDE2::DEFAULT_KEYLENGTH] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const byte iv[DES_EDE2::BLOCKSIZE] = {8, 7, 6, 5, 4, 3, 2, 1};
    Rate des = MedianRate(size, [&] {
        CBC_Mode<DES_EDE2>::Decryption d(key, sizeof key, iv);
        d.ProcessData(reinterpret_cast<byte*>(&out[0]), reinterpret_cast<const byte*>(data.data()),
                      size);
        sink = sink + byte(out[size / 2]);
    });
    // the bitsliced decryption on each unit, checked against Crypto++'s output
    const std::string cbcPlain = out;
    std::string withIv(reinterpret_cast<const char*>(iv), sizeof iv);
    withIv += data;
    struct UnitRate {
        std::string name;
        Rate rate;
    };
    std::vector<UnitRate> units;
    for (auto unit : {ilb::BitslicedDesEde2::kPortable, ilb::BitslicedDesEde2::kSse2,
                      ilb::BitslicedDesEde2::kAvx2}) {
        if (!ilb::BitslicedDesEde2::Available(unit)) continue;
        ilb::BitslicedDesEde2 bits(unit);
        bits.SetKey(key);
        Rate r = MedianRate(size, [&] {
            bits.DecryptCbc(reinterpret_cast<const byte*>(withIv.data()) + 8,
                            reinterpret_cast<byte*>(&out[0]), size / 8);
            sink = sink + byte(out[size / 2]);
        });
        ok = ok && out == cbcPlain;
        units.push_back({std::string("bitsliced DES-EDE2, ") + bits.UnitName(), r});
    }
    auto hash = [&](HashTransformation& h) {
        return MedianRate(size, [&] {
            byte d[64];
            h.Update(reinterpret_cast<const byte*>(data.data()), size);
            h.Final(d);
            sink = sink + d[0];
        });
    };
    SHA1 sha1;
    Rate sha = hash(sha1);
    HMAC<SHA1> hmac(key, sizeof key);
    Rate mac = hash(hmac);
    Weak::MD5 md5;
    Rate md = hash(md5);

    const std::string passphrase = "benchmark pass phrase";
    const std::string cipher = ilb::EncryptBytes(data, passphrase);
    std::string plain;
    Rate legacy = MedianRate(size, [&] {
        ok = ilb::DecryptBytes(cipher, passphrase, plain) && plain.size() == size && ok;
    });
    ok = ok && plain == data;
    Rate ours = MedianRate(size, [&] {
        plain.clear();
        ilb::PayloadDecryptor d(passphrase, [&](const uint8_t* p, size_t n) {
            plain.append(reinterpret_cast<const char*>(p), n);
            return true;
        });
        for (size_t at = 0; at < cipher.size(); at += 1 << 16)
            d.Put(cipher.data() + at, std::min<size_t>(1 << 16, cipher.size() - at));
        ok = d.Finish() && ok;
    });
    ok = ok && plain == data;

    auto line = [&](const char* what, Rate r) {
        std::printf("  %-34s %8.1f MB/s  (wall clock %.1f MB/s)\n", what, r.cpu, r.wall);
    };
    std::printf("decryptor building blocks in memory, %zu MB, median of 5 samples, one core,\n"
                "MB per second of processor time\n", mb);
    std::printf("  processor features used by Crypto++: SSE2 %d, SSSE3 %d, SHA %d\n",
                int(HasSSE2()), int(HasSSSE3()), int(HasSHA()));
    line("DES-EDE2 CBC decrypt", des);
    for (const UnitRate& u : units) line(u.name.c_str(), u.rate);
    line("SHA-1", sha);
    line("HMAC/SHA-1", mac);
    line("MD5", md);
    line("pass-phrase decrypt + MAC", legacy);
    line("the same, copy step's decryptor", ours);
    std::printf("  (the copy step's decryptor uses the %s unit)\n",
                ilb::BitslicedDesEde2().UnitName());
    std::printf("%s\n", ok ? "round trip succeeded" : "ROUND TRIP FAILED");
    return ok ? 0 : 1;
}
