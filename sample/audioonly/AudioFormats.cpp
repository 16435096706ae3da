/*
 * Reads the structure of an MP3 file and builds the 44-byte PCM WAV header. Id3v2Size tells where
 * the audio may begin. FindFirstFrame then scans that audio with ParseFrameHeader, which fills a
 * TMp3Frame. IsSummaryFrame checks the frame it finds. All work on caller-supplied buffers and
 * keep no state.
 */
#include "sample/audioonly/AudioFormats.h"

#include <cstring>

namespace audioonly {

namespace {

// kbit/s by bitrate index (0 free format and 15 are not accepted)
constexpr int kKbpsMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
// MPEG-2 and MPEG-2.5 share this table, indexed by the top four bits of header byte 2.
constexpr int kKbpsMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// MPEG-2 halves these rates and MPEG-2.5 quarters them. For example, index 1 under MPEG-2.5 gives
// 48000 / 4 = 12000.
constexpr int kRateMpeg1[3] = {44100, 48000, 32000};

// How far into a file the first frame is looked for.
constexpr std::size_t kSyncSearch = 64 * 1024;

// Bitrate is not compared, so a stream whose frames vary in bitrate still confirms.
bool SameStream(const TMp3Frame& a, const TMp3Frame& b) {
    return a.Version == b.Version && a.Rate == b.Rate && a.Channels == b.Channels;
}

}  // namespace

std::size_t Id3v2Size(const std::uint8_t* data, std::size_t size) {
    if (size < 10 || std::memcmp(data, "ID3", 3) != 0)
        return 0;
    std::size_t body = 0;
    // Each size byte carries 7 bits, high first. For example, 00 00 02 01 gives (2 << 7) | 1 =
    // 257, and the function returns 267 without a footer.
    for (int i = 6; i < 10; ++i) {
        if (data[i] & 0x80)
            return 0;  // not a tag size: no tag
        body = (body << 7) | data[i];
    }
    std::size_t footer = (data[5] & 0x10) ? 10 : 0;
    return 10 + body + footer;
}

bool ParseFrameHeader(const std::uint8_t* p, std::size_t avail, TMp3Frame& frame) {
    if (avail < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return false;
    int versionBits = (p[1] >> 3) & 3;
    int layerBits = (p[1] >> 1) & 3;
    int bitrateIndex = p[2] >> 4;
    int rateIndex = (p[2] >> 2) & 3;
    int padding = (p[2] >> 1) & 1;
    int mode = p[3] >> 6;
    int emphasis = p[3] & 3;
    // Refuses the reserved version, any layer other than III, sample-rate index 3 and emphasis 2.
    if (versionBits == 1 || layerBits != 1 || rateIndex == 3 || emphasis == 2)
        return false;
    TMp3Frame f;
    // Version bits 3, 2 and 0 become 1, 2 and 25.
    f.Version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    f.Kbps = (f.Version == 1 ? kKbpsMpeg1 : kKbpsMpeg2)[bitrateIndex];
    // Index 0 (free format) and index 15 hold 0 in both tables, so they are refused here.
    if (f.Kbps == 0)
        return false;
    f.Rate = kRateMpeg1[rateIndex] / (f.Version == 1 ? 1 : f.Version == 2 ? 2 : 4);
    f.Channels = mode == 3 ? 1 : 2;
    f.SamplesPerFrame = f.Version == 1 ? 1152 : 576;
    // For MPEG-1 at 128 kbit/s and 44100 Hz, 144000 * 128 / 44100 truncates to 417, or 418 with
    // padding.
    f.Length = (f.Version == 1 ? 144000 : 72000) * f.Kbps / f.Rate + padding;
    // The protection bit is 0 when a 16-bit CRC follows the header.
    f.Crc = (p[1] & 1) == 0;
    frame = f;
    return true;
}

long FindFirstFrame(const std::uint8_t* data, std::size_t size, bool dataIsWhole, TMp3Frame& frame) {
    // Only start positions in the first 64 KiB are tried, but the confirming header may lie
    // anywhere up to size.
    std::size_t limit = size < kSyncSearch ? size : kSyncSearch;
    for (std::size_t i = 0; i + 4 <= limit; ++i) {
        TMp3Frame f;
        if (!ParseFrameHeader(data + i, size - i, f))
            continue;
        std::size_t next = i + static_cast<std::size_t>(f.Length);
        TMp3Frame g;
        // A single frame counts only when it ends exactly at the end of whole data. Otherwise a
        // second header must lie inside data and match version, rate and channels, so stray 0xFF
        // bytes rarely pass.
        bool confirmed = (next == size && dataIsWhole) ||
                         (next < size && ParseFrameHeader(data + next, size - next, g) && SameStream(f, g));
        if (confirmed) {
            frame = f;
            return static_cast<long>(i);
        }
    }
    return -1;
}

bool IsSummaryFrame(const std::uint8_t* p, std::size_t avail, const TMp3Frame& frame) {
    std::size_t side = frame.Version == 1 ? (frame.Channels == 1 ? 17 : 32) : (frame.Channels == 1 ? 9 : 17);
    // the tag follows the side information, after the CRC when there is one
    for (std::size_t at : {4 + side, 4 + side + (frame.Crc ? 2u : 0u)}) {
        // The tag must lie inside both the buffer and the frame's own length.
        if (at + 4 <= avail && at + 4 <= static_cast<std::size_t>(frame.Length) &&
            (std::memcmp(p + at, "Xing", 4) == 0 || std::memcmp(p + at, "Info", 4) == 0))
            return true;
    }
    return false;
}

int NominalFrameLength(const TMp3Frame& frame) {
    return (frame.Version == 1 ? 144000 : 72000) * frame.Kbps / frame.Rate;
}

std::array<std::uint8_t, kWavHeaderSize> WavHeader(std::uint32_t rate, std::uint16_t channels,
                                                   std::uint32_t dataBytes) {
    std::array<std::uint8_t, kWavHeaderSize> h{};
    auto put32 = [&h](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&h](std::size_t at, std::uint16_t v) {
        h[at] = static_cast<std::uint8_t>(v);
        h[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const std::uint16_t block = static_cast<std::uint16_t>(channels * 2);
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: the 36 remaining header bytes plus
    // the samples.
    put32(4, 36 + dataBytes);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    put32(16, 16);
    put16(20, 1);
    put16(22, channels);
    put32(24, rate);
    // Bytes per second. For example, 44100 Hz stereo gives 44100 * 4 = 176400.
    put32(28, rate * block);
    put16(32, block);
    put16(34, 16);
    std::memcpy(&h[36], "data", 4);
    put32(40, dataBytes);
    return h;
}

}  // namespace audioonly
