#include "format/PayloadCrypto.h"

#include "format/BitslicedDes.h"

#include <cryptopp/default.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>
#include <cryptopp/des.h>
#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <memory>
#include <vector>

namespace ilb {

using namespace CryptoPP;

// Files are read and written through stdio, not Crypto++'s FileSource and
// FileSink: those stand on iostreams, which would bring the whole locale
// machinery of the C++ library into setup.exe.
namespace {
struct StdioFile {
    std::FILE* f;
    StdioFile(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~StdioFile() {
        if (f) std::fclose(f);
    }
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;
};

bool Readable(const std::string& path) {
    return StdioFile(path, "rb").f != nullptr;
}

// Puts the whole file into `chain` and ends the message (where a decryptor
// checks its MAC and throws on a mismatch). False when it cannot be read.
bool PumpFile(const std::string& path, BufferedTransformation& chain) {
    StdioFile in(path, "rb");
    if (!in.f) return false;
    std::vector<byte> block(1 << 16);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), in.f)) > 0) chain.Put(block.data(), n);
    if (std::ferror(in.f)) return false;
    chain.MessageEnd();
    return true;
}

// The end of a chain: writes to a file created (or emptied) when the sink is
// made; throws when the file cannot be made or a write fails.
class StdioSink : public Bufferless<Sink> {
public:
    explicit StdioSink(const std::string& path) : file_(path, "wb") {
        if (!file_.f) throw Exception(Exception::IO_ERROR, "cannot create " + path);
    }
    size_t Put2(const byte* data, size_t length, int messageEnd, bool blocking) override {
        if (length && std::fwrite(data, 1, length, file_.f) != length)
            throw Exception(Exception::IO_ERROR, "write failed");
        if (messageEnd && std::fflush(file_.f) != 0)
            throw Exception(Exception::IO_ERROR, "write failed");
        return 0;
    }
    // a failed close loses written data too
    void Close() {
        std::FILE* f = file_.f;
        file_.f = nullptr;
        if (std::fclose(f) != 0) throw Exception(Exception::IO_ERROR, "write failed");
    }

private:
    StdioFile file_;
};

// in -> filter made by `make` (given the sink) -> file out
template <class MakeFilter>
bool TransformFile(const std::string& in, const std::string& out, MakeFilter make) {
    if (!Readable(in)) return false;
    bool ok = false;
    try {
        std::unique_ptr<StdioSink> sink(new StdioSink(out));
        StdioSink* file = sink.get();
        std::unique_ptr<BufferedTransformation> chain(make(file));  // now owns the sink
        sink.release();
        ok = PumpFile(in, *chain);
        if (ok) file->Close();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) std::remove(out.c_str());
    return ok;
}
} // namespace

// ---- the payload decryptor, block by block
//
// LegacyEncryptorWithMAC writes: salt (8 bytes) | CBC(key check (8) | data |
// HMAC-SHA1(data) (20) | PKCS #7 padding) with DES-EDE2, where
//   key check = SHA-1(pass phrase | salt), first 8 bytes;
//   key (16) and IV (8) = Mash(pass phrase | salt, 24 bytes, 200 rounds);
//   MAC key (16) = Mash(pass phrase, 16 bytes, 1 round);
// and Mash(in, n, rounds) is Crypto++'s: buffer = SHA-1(i >> 8, i & 255, in)
// for i = 0, 20, ... below n, then rounds - 1 times buffer = SHA-1(i >> 8,
// i & 255, buffer) for each i; the first n bytes of it.
namespace {
void Mash(const byte* in, size_t inLen, byte* out, size_t outLen, int rounds) {
    const size_t d = SHA1::DIGESTSIZE;
    const size_t size = (outLen + d - 1) / d * d;
    std::vector<byte> buf(size), next(size);
    SHA1 hash;
    for (size_t i = 0; i < outLen; i += d) {
        byte b[2] = {byte(i >> 8), byte(i)};
        hash.Update(b, 2);
        hash.Update(in, inLen);
        hash.Final(next.data() + i);
    }
    while (rounds-- > 1) {
        buf = next;
        for (size_t i = 0; i < size; i += d) {
            byte b[2] = {byte(i >> 8), byte(i)};
            hash.Update(b, 2);
            hash.Update(buf.data(), size);
            hash.Final(next.data() + i);
        }
    }
    std::memcpy(out, next.data(), outLen);
}

const size_t kBlock = DES_EDE2::BLOCKSIZE;   // 8
const size_t kSalt = 8;
const size_t kMac = SHA1::DIGESTSIZE;        // 20
} // namespace

struct PayloadDecryptor::State {
    std::string passphrase;
    Writer write;
    Splitter split;
    byte head[kSalt + kBlock];   // salt and the enciphered key check
    size_t headSize = 0;
    DES_EDE2::Decryption cipher;   // for the key check's single block
    BitslicedDesEde2 bulk;         // for everything after it
    HMAC<SHA1> mac;
    // cipher text not yet decrypted, after the block before it (its CBC
    // neighbour): [previous block | pending bytes]
    std::vector<byte> cbuf;
    std::vector<byte> plain;
    byte tail[kMac];             // the last plain bytes seen: the MAC, at the end
    size_t tailSize = 0;
};

PayloadDecryptor::PayloadDecryptor(const std::string& passphrase, Writer write, Splitter split)
    : st_(new State) {
    st_->passphrase = passphrase;
    st_->write = std::move(write);
    st_->split = std::move(split);
    byte macKey[16];
    Mash(reinterpret_cast<const byte*>(passphrase.data()), passphrase.size(), macKey,
         sizeof macKey, 1);
    st_->mac.SetKey(macKey, sizeof macKey);
}

PayloadDecryptor::~PayloadDecryptor() = default;

void PayloadDecryptor::Restart(Writer write) {
    State& s = *st_;
    s.write = std::move(write);
    s.headSize = 0;
    s.tailSize = 0;
    s.cbuf.clear();
    s.mac.Restart();
    failed_ = writeFailed_ = false;
}

// The plain bytes in order: all but the last 20 are data (MAC and writer).
bool PayloadDecryptor::Plain(const byte* data, size_t size) {
    State& s = *st_;
    if (s.tailSize + size <= kMac) {
        std::memcpy(s.tail + s.tailSize, data, size);
        s.tailSize += size;
        return true;
    }
    // what leaves the tail first, then what of data is surely not the MAC
    size_t fromTail = s.tailSize + size - kMac;
    size_t tailOut = std::min(fromTail, s.tailSize);
    size_t dataOut = fromTail - tailOut;
    if (tailOut) {
        s.mac.Update(s.tail, tailOut);
        if (!s.write(s.tail, tailOut)) return false;
        std::memmove(s.tail, s.tail + tailOut, s.tailSize - tailOut);
        s.tailSize -= tailOut;
    }
    if (dataOut) {
        s.mac.Update(data, dataOut);
        if (!s.write(data, dataOut)) return false;
    }
    std::memcpy(s.tail + s.tailSize, data + dataOut, size - dataOut);
    s.tailSize += size - dataOut;
    return true;
}

// Decrypts the first `blocks` pending blocks into plain (in slices, maybe
// on other threads) and keeps the rest pending behind the last of them.
void PayloadDecryptor::Decrypt(size_t blocks) {
    State& s = *st_;
    const size_t bytes = blocks * kBlock;
    if (s.plain.size() < bytes) s.plain.resize(bytes);
    const byte* in = s.cbuf.data() + kBlock;
    byte* out = s.plain.data();
    const BitslicedDesEde2& cipher = s.bulk;
    const size_t sliceBlocks = kSliceBytes / kBlock;
    const size_t slices = (blocks + sliceBlocks - 1) / sliceBlocks;
    Work work = [&](size_t k) {
        size_t first = k * sliceBlocks, n = std::min(sliceBlocks, blocks - first);
        // each block is D(C[i]) xor C[i-1]; C[-1] lies just before in
        cipher.DecryptCbc(in + first * kBlock, out + first * kBlock, n);
    };
    if (s.split && slices > 1)
        s.split(slices, work);
    else
        for (size_t k = 0; k < slices; ++k) work(k);
    // the last decrypted block becomes the neighbour of what stays pending
    s.cbuf.erase(s.cbuf.begin(), s.cbuf.begin() + bytes);
}

bool PayloadDecryptor::Put(const void* data, size_t size) {
    if (failed_) return false;
    State& s = *st_;
    const byte* p = static_cast<const byte*>(data);
    if (s.headSize < sizeof s.head) {
        size_t n = std::min(size, sizeof s.head - s.headSize);
        std::memcpy(s.head + s.headSize, p, n);
        s.headSize += n;
        p += n;
        size -= n;
        if (s.headSize < sizeof s.head) return true;
        // the key check: SHA-1(pass phrase | salt) must come out of the first block
        const byte* salt = s.head;
        std::vector<byte> both(s.passphrase.begin(), s.passphrase.end());
        both.insert(both.end(), salt, salt + kSalt);
        byte check[SHA1::DIGESTSIZE];
        SHA1().CalculateDigest(check, both.data(), both.size());
        byte keyIv[16 + kBlock];
        Mash(both.data(), both.size(), keyIv, sizeof keyIv, 200);
        s.cipher.SetKey(keyIv, 16);
        byte first[kBlock];
        s.cipher.ProcessAndXorBlock(s.head + kSalt, keyIv + 16, first);
        if (!VerifyBufsEqual(first, check, kBlock)) {
            failed_ = true;
            return false;
        }
        s.bulk.SetKey(keyIv);
        s.cbuf.assign(s.head + kSalt, s.head + kSalt + kBlock);
    }
    if (size == 0) return true;
    s.cbuf.insert(s.cbuf.end(), p, p + size);
    // the last whole block may hold the padding: it waits for Finish
    size_t pending = s.cbuf.size() - kBlock;
    if (pending >= 2 * kBlock) {
        size_t blocks = pending / kBlock - 1;
        Decrypt(blocks);
        if (!Plain(s.plain.data(), blocks * kBlock)) {
            failed_ = writeFailed_ = true;
            return false;
        }
    }
    return true;
}

bool PayloadDecryptor::Finish() {
    if (failed_) return false;
    State& s = *st_;
    failed_ = true;   // until everything below holds
    if (s.headSize < sizeof s.head) return false;   // the pass phrase cannot be checked
    size_t pending = s.cbuf.size() - kBlock;
    if (pending == 0 || pending % kBlock != 0) return false;   // not whole blocks
    size_t blocks = pending / kBlock;
    Decrypt(blocks);
    // PKCS #7: the last byte tells how many bytes of padding, all of that value
    const byte* plain = s.plain.data();
    size_t size = blocks * kBlock;
    byte pad = plain[size - 1];
    if (pad < 1 || pad > kBlock) return false;
    for (size_t i = size - pad; i < size; ++i)
        if (plain[i] != pad) return false;
    if (!Plain(plain, size - pad)) {
        writeFailed_ = true;
        return false;
    }
    if (s.tailSize != kMac) return false;
    byte expected[kMac];
    s.mac.Final(expected);
    if (!VerifyBufsEqual(expected, s.tail, kMac)) return false;
    failed_ = false;
    return true;
}

bool DecryptFile(const std::string& in, const std::string& out, const std::string& passphrase) {
    StdioFile src(in, "rb");
    if (!src.f) return false;
    bool ok = false;
    {
        StdioFile dst(out, "wb");
        if (dst.f) {
            PayloadDecryptor payload(passphrase, [&](const byte* data, size_t size) {
                return std::fwrite(data, 1, size, dst.f) == size;
            });
            std::vector<byte> block(1 << 16);
            size_t n;
            bool going = true;
            while (going && (n = std::fread(block.data(), 1, block.size(), src.f)) > 0)
                going = payload.Put(block.data(), n);
            ok = going && !std::ferror(src.f) && payload.Finish();
            // a failed close loses written data too
            std::FILE* f = dst.f;
            dst.f = nullptr;
            if (std::fclose(f) != 0) ok = false;
        }
    }
    if (!ok) std::remove(out.c_str());
    return ok;
}

bool EncryptFile(const std::string& in, const std::string& out, const std::string& passphrase) {
    return TransformFile(in, out, [&](BufferedTransformation* sink) {
        return new LegacyEncryptorWithMAC(passphrase.c_str(), sink);
    });
}

std::string EncryptBytes(const std::string& plain, const std::string& passphrase) {
    std::string out;
    StringSource src(plain, true,
                     new LegacyEncryptorWithMAC(passphrase.c_str(), new StringSink(out)));
    return out;
}

bool DecryptBytes(const std::string& cipher, const std::string& passphrase, std::string& plain) {
    plain.clear();
    try {
        StringSource src(cipher, true,
                         new LegacyDecryptorWithMAC(passphrase.c_str(), new StringSink(plain)));
        return true;
    } catch (const std::exception&) {
        plain.clear();
        return false;
    }
}

bool Md5HexOfFile(const std::string& path, std::string& hex) {
    hex.clear();
    try {   // (PumpFile answers false for a file that cannot be read)
        Weak::MD5 md5;
        HashFilter filter(md5, new HexEncoder(new StringSink(hex), true));
        if (PumpFile(path, filter)) return true;
        hex.clear();
        return false;
    } catch (const std::exception&) {
        hex.clear();
        return false;
    }
}

std::string Md5Hex(const void* data, size_t size) {
    std::string hex;
    Weak::MD5 md5;
    StringSource src(static_cast<const byte*>(data), size, true,
                     new HashFilter(md5, new HexEncoder(new StringSink(hex), true)));
    return hex;
}

bool DigestEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

std::string EncipherTextHex(const std::string& plain, const std::string& passphrase) {
    std::string hex;
    StringSource src(plain, true,
                     new LegacyEncryptorWithMAC(passphrase.c_str(),
                                                new HexEncoder(new StringSink(hex), true)));
    return hex;
}

} // namespace ilb

// Crypto++ declares these class templates as instantiated in its dll.cpp, an
// object file that also instantiates every public-key algorithm of the
// library. A static link takes whole object files, and in a PE file the
// unwind tables keep every linked function alive, so the unused ones could
// not be dropped later. Instantiated here (the same code), the payload chain
// never needs dll.cpp's object.
namespace CryptoPP {
template class AlgorithmParametersTemplate<bool>;
template class AlgorithmParametersTemplate<int>;
template class AlgorithmParametersTemplate<ConstByteArrayParameter>;
template class StringSinkTemplate<std::string>;
} // namespace CryptoPP
