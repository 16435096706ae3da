// The two file formats of audioonly.dll: reading MPEG audio layer III
// (MP3) frame headers, and the header of a 16-bit PCM WAV file. Plain C++.
//
// MP3 file, as read here:
//   [ID3v2 tag]  "ID3", version (2 bytes), flags (1), size (4 bytes of 7 bits,
//                high first, without the 10-byte header; flag 0x10 adds a
//                10-byte footer)
//   frames       each starts with a 4-byte header (high bit first):
//                  11 bits sync (all ones) | 2 version (3 MPEG-1, 2 MPEG-2,
//                  0 MPEG-2.5, 1 reserved) | 2 layer (1 = layer III) |
//                  1 no-CRC | 4 bitrate index | 2 sample-rate index |
//                  1 padding | 1 private | 2 channel mode (3 = mono) |
//                  2 mode extension | 1 copyright | 1 original | 2 emphasis
//                frame length = 144000 * kbit/s / rate (+1 with padding) for
//                MPEG-1, 72000 * kbit/s / rate (+1) for MPEG-2 and 2.5
//   [first frame "Xing" or "Info"]: an encoder's summary frame of silence,
//                the tag right after the side information (17/32 bytes for
//                MPEG-1 mono/stereo, 9/17 for MPEG-2); skipped
//   [ID3v1 tag]  "TAG" + 125 bytes at the end; left to the decoder
//
// WAV file written (little-endian, 44-byte header):
//   0 "RIFF" | 4 u32 36 + data bytes | 8 "WAVE" | 12 "fmt " | 16 u32 16 |
//   20 u16 1 (PCM) | 22 u16 channels | 24 u32 rate | 28 u32 rate * block |
//   32 u16 block = channels * 2 | 34 u16 16 bits | 36 "data" |
//   40 u32 data bytes | 44 the samples
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace audioonly {

struct TMp3Frame {
    int Version = 0;          // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int Kbps = 0;             // bitrate in kbit/s
    int Rate = 0;             // samples per second
    int Channels = 0;         // 1 or 2
    int Length = 0;           // bytes of the whole frame, header included
    int SamplesPerFrame = 0;  // 1152 (MPEG-1) or 576
    bool Crc = false;         // a 16-bit CRC follows the header
};

// Bytes of an ID3v2 tag at the start of `data`, header and footer included;
// 0 when there is none.
std::size_t Id3v2Size(const std::uint8_t* data, std::size_t size);

// Reads the layer III frame header at `p` (4 bytes). False for anything
// else: no sync, a reserved field, free-format or layers I and II.
bool ParseFrameHeader(const std::uint8_t* p, std::size_t avail, TMp3Frame& frame);

// Where the first frame of the stream starts in `data`: the first header
// whose frame is followed by another header of the same version, rate and
// channels, or by the end of `data` when `dataIsWhole`. -1 when none is
// found.
long FindFirstFrame(const std::uint8_t* data, std::size_t size, bool dataIsWhole, TMp3Frame& frame);

// True when the frame at `p` (of `avail` bytes, header included) is an
// encoder's "Xing" or "Info" summary frame.
bool IsSummaryFrame(const std::uint8_t* p, std::size_t avail, const TMp3Frame& frame);

// Block size the system's MP3 decoder expects: the frame length without
// padding.
int NominalFrameLength(const TMp3Frame& frame);

constexpr std::size_t kWavHeaderSize = 44;

// The 44-byte header of a 16-bit PCM WAV file with `dataBytes` of samples.
std::array<std::uint8_t, kWavHeaderSize> WavHeader(std::uint32_t rate, std::uint16_t channels,
                                                   std::uint32_t dataBytes);

// The largest sample data a WAV file can describe.
constexpr std::uint64_t kMaxWavData = 0xFFFFFFFFull - 36;

}  // namespace audioonly
