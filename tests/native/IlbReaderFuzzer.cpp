// libFuzzer target: the archive reader must take any bytes without a
// crash, a hang or memory growing with sizes that damaged records claim.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "format/IlbFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // scramble byte taken from the input, so scrambled fields get explored
    uint8_t key = size ? data[0] : 0;
    const uint8_t* body = size ? data + 1 : data;
    size_t bodySize = size ? size - 1 : 0;

    ilb::MemorySource src(body, bodySize);
    ilb::ArchiveHeader h;
    size_t payloadBytes = 0;
    ilb::ReadStatus st = ilb::ReadArchive(src, key, h, true, [&](const ilb::Entry& e) {
        // what the reader promises about every entry it hands out
        if (e.Digest.size() < ilb::kMinDigestLength) std::abort();
        if (e.Payload.size() != e.Record.Size) std::abort();
        std::string stored = ilb::StoredNameText(e.Record);
        if (!ilb::ValidStoredName(stored)) std::abort();
        if (ilb::TargetName(e.Record) != stored.substr(4)) std::abort();
        payloadBytes += e.Payload.size();
        return true;
    });
    if (payloadBytes > bodySize) std::abort();
    (void)ilb::ReadStatusText(st);
    if (st != ilb::ReadStatus::ShortSignature && st != ilb::ReadStatus::BadSignature &&
        st != ilb::ReadStatus::ShortHeader) {
        if (ilb::BuildDateText(h).size() > ilb::kMaxBuildDate) std::abort();
        // encode/decode round trip of what was read
        uint8_t b[ilb::kHeaderSize];
        ilb::EncodeHeader(h, b);
        ilb::ArchiveHeader back = ilb::DecodeHeader(b);
        if (back.EntryCount != h.EntryCount || ilb::VersionText(back) != ilb::VersionText(h) ||
            ilb::BuildDateText(back) != ilb::BuildDateText(h))
            std::abort();
    }
    return 0;
}
