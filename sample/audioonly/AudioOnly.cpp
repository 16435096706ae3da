// audioonly.dll: converts an MP3 file to a 16-bit PCM WAV file of the same
// rate and channels through the system's MP3 decoder (Audio Compression
// Manager). One export:
//
//   void __stdcall MP3ToWAV(HWND owner, const char* source, const char* target,
//                           unsigned char* resultFlag)
//
// `source` and `target` are ANSI paths; *resultFlag becomes 1 when the WAV
// file is complete and 0 on any failure (missing or unreadable source, no MP3
// frames, no decoder, target not writable). The WAV is written under a
// temporary name in the target's folder and renamed at the end, so a failure
// leaves no file behind and an existing target unchanged. Nothing is shown:
// `owner` is accepted for the callers' sake only.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <cstring>

#include "sample/audioonly/AudioFormats.h"

namespace {

using audioonly::TMp3Frame;

class TFile {
public:
    explicit TFile(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~TFile() { Close(); }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void Close() { Reset(INVALID_HANDLE_VALUE); }
    void Reset(HANDLE h) {
        if (Valid())
            CloseHandle(h_);
        h_ = h;
    }

    // Reads up to `size` bytes; the count read, or -1 on an error.
    long Read(void* buffer, DWORD size) {
        DWORD got = 0;
        return ReadFile(h_, buffer, size, &got, nullptr) ? static_cast<long>(got) : -1;
    }
    bool Write(const void* data, DWORD size) {
        DWORD put = 0;
        return WriteFile(h_, data, size, &put, nullptr) && put == size;
    }
    bool Seek(std::uint64_t offset) {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        return SetFilePointerEx(h_, at, nullptr, FILE_BEGIN) != 0;
    }

private:
    HANDLE h_;
};

// A heap block that knows its size; empty when the allocation failed. (The
// library uses no C++ exceptions: nothing of it can throw.)
class TBuffer {
public:
    explicit TBuffer(DWORD size = 0) { Allocate(size); }
    ~TBuffer() { Free(); }
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;
    bool Allocate(DWORD size) {
        Free();
        data_ = size ? static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size)) : nullptr;
        size_ = data_ ? size : 0;
        return data_ != nullptr;
    }
    BYTE* data() { return data_; }
    const BYTE* data() const { return data_; }
    DWORD size() const { return size_; }

private:
    void Free() {
        if (data_)
            HeapFree(GetProcessHeap(), 0, data_);
        data_ = nullptr;
        size_ = 0;
    }
    BYTE* data_ = nullptr;
    DWORD size_ = 0;
};

// An open ACM stream with one prepared header.
class TAcmStream {
public:
    ~TAcmStream() {
        if (prepared_) {
            header_.cbSrcLength = src_.size();
            header_.cbDstLength = dst_.size();
            acmStreamUnprepareHeader(stream_, &header_, 0);
        }
        if (stream_)
            acmStreamClose(stream_, 0);
    }

    bool Open(const TMp3Frame& frame, DWORD srcBytes) {
        MPEGLAYER3WAVEFORMAT mp3{};
        mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
        mp3.wfx.nChannels = static_cast<WORD>(frame.Channels);
        mp3.wfx.nSamplesPerSec = static_cast<DWORD>(frame.Rate);
        mp3.wfx.nAvgBytesPerSec = static_cast<DWORD>(frame.Kbps) * 1000 / 8;  // never 0
        mp3.wfx.nBlockAlign = 1;
        mp3.wfx.wBitsPerSample = 0;
        mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
        mp3.wID = MPEGLAYER3_ID_MPEG;
        mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
        mp3.nBlockSize = static_cast<WORD>(audioonly::NominalFrameLength(frame));
        mp3.nFramesPerBlock = 1;
        mp3.nCodecDelay = 0;

        pcm_ = WAVEFORMATEX{};
        pcm_.wFormatTag = WAVE_FORMAT_PCM;
        pcm_.nChannels = static_cast<WORD>(frame.Channels);
        pcm_.nSamplesPerSec = static_cast<DWORD>(frame.Rate);
        pcm_.wBitsPerSample = 16;
        pcm_.nBlockAlign = static_cast<WORD>(frame.Channels * 2);
        pcm_.nAvgBytesPerSec = pcm_.nSamplesPerSec * pcm_.nBlockAlign;
        pcm_.cbSize = 0;

        if (acmStreamOpen(&stream_, nullptr, &mp3.wfx, &pcm_, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
            stream_ = nullptr;
            return false;
        }
        DWORD dstBytes = 0;
        if (acmStreamSize(stream_, srcBytes, &dstBytes, ACM_STREAMSIZEF_SOURCE) != 0 || dstBytes == 0)
            dstBytes = srcBytes * 16;
        // room for what a decoder holds back from an earlier call as well
        dstBytes = dstBytes * 2 + static_cast<DWORD>(frame.SamplesPerFrame) * pcm_.nBlockAlign * 4;
        if (!src_.Allocate(srcBytes) || !dst_.Allocate(dstBytes))
            return false;
        header_ = ACMSTREAMHEADER{};
        header_.cbStruct = sizeof(header_);
        header_.pbSrc = src_.data();
        header_.cbSrcLength = srcBytes;
        header_.pbDst = dst_.data();
        header_.cbDstLength = dstBytes;
        if (acmStreamPrepareHeader(stream_, &header_, 0) != 0)
            return false;
        prepared_ = true;
        return true;
    }

    BYTE* Input() { return src_.data(); }
    DWORD InputCapacity() const { return src_.size(); }
    const BYTE* Output() const { return dst_.data(); }

    // Converts the first `srcBytes` of Input(); tells how many were used and
    // how many output bytes came.
    bool Convert(DWORD srcBytes, DWORD flags, DWORD& used, DWORD& produced) {
        header_.cbSrcLength = srcBytes;
        header_.cbSrcLengthUsed = 0;
        header_.cbDstLengthUsed = 0;
        if (acmStreamConvert(stream_, &header_, flags) != 0)
            return false;
        used = header_.cbSrcLengthUsed <= srcBytes ? header_.cbSrcLengthUsed : srcBytes;
        produced = header_.cbDstLengthUsed <= dst_.size() ? header_.cbDstLengthUsed : 0;
        return true;
    }

private:
    HACMSTREAM stream_ = nullptr;
    WAVEFORMATEX pcm_{};
    ACMSTREAMHEADER header_{};
    bool prepared_ = false;
    TBuffer src_, dst_;
};

constexpr DWORD kInputChunk = 16 * 1024;
// A decoder that still has output after this many closing calls is broken.
constexpr int kMaxClosingCalls = 64;

// The WAV under its temporary name: removed again unless Commit succeeds.
class TStagedWav {
public:
    ~TStagedWav() {
        file_.Close();
        if (made_ && !committed_)
            DeleteFileA(temp_);
    }

    bool Create(const char* target) {
        char* namePart = nullptr;
        DWORD n = GetFullPathNameA(target, MAX_PATH, target_, &namePart);
        if (n == 0 || n >= MAX_PATH || !namePart || !*namePart)
            return false;
        char folder[MAX_PATH];
        lstrcpynA(folder, target_, static_cast<int>(namePart - target_) + 1);
        if (!GetTempFileNameA(folder, "wav", 0, temp_))
            return false;
        made_ = true;  // the file exists from here on
        file_.Reset(CreateFileA(temp_, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_.Valid())
            return false;
        // room for the header, written when the length is known
        std::uint8_t blank[audioonly::kWavHeaderSize] = {};
        return file_.Write(blank, sizeof(blank));
    }

    bool Append(const BYTE* data, DWORD size) {
        if (size == 0)
            return true;
        if (written_ + size > audioonly::kMaxWavData)
            return false;
        written_ += size;
        return file_.Write(data, size);
    }

    std::uint64_t DataBytes() const { return written_; }

    bool Commit(std::uint32_t rate, std::uint16_t channels) {
        auto header = audioonly::WavHeader(rate, channels, static_cast<std::uint32_t>(written_));
        if (!file_.Seek(0) || !file_.Write(header.data(), static_cast<DWORD>(header.size())))
            return false;
        if (!FlushFileBuffers(file_.Get()))
            return false;
        file_.Close();
        if (!MoveFileExA(temp_, target_, MOVEFILE_REPLACE_EXISTING))
            return false;
        committed_ = true;
        return true;
    }

private:
    TFile file_;
    char temp_[MAX_PATH] = "", target_[MAX_PATH] = "";
    std::uint64_t written_ = 0;
    bool made_ = false, committed_ = false;
};

// Finds the audio frames: skips an ID3v2 tag and an encoder's summary
// frame. Gives the first frame's properties and the offset of the audio.
bool LocateAudio(TFile& src, TMp3Frame& frame, std::uint64_t& audioStart) {
    std::uint8_t tag[10];
    long got = src.Read(tag, sizeof(tag));
    if (got < 0)
        return false;
    std::uint64_t base = audioonly::Id3v2Size(tag, static_cast<std::size_t>(got));
    if (!src.Seek(base))
        return false;
    TBuffer probe(64 * 1024 + 2 * 1441);
    if (!probe.data())
        return false;
    long n = src.Read(probe.data(), probe.size());
    if (n <= 0)
        return false;
    bool whole = static_cast<std::size_t>(n) < probe.size();
    long first = audioonly::FindFirstFrame(probe.data(), static_cast<std::size_t>(n), whole, frame);
    if (first < 0)
        return false;
    audioStart = base + static_cast<std::uint64_t>(first);
    const std::uint8_t* p = probe.data() + first;
    std::size_t avail = static_cast<std::size_t>(n - first);
    if (audioonly::IsSummaryFrame(p, avail, frame)) {
        audioStart += static_cast<std::uint64_t>(frame.Length);
        // the summary frame may differ in bitrate from the audio frames
        TMp3Frame next;
        if (static_cast<std::size_t>(frame.Length) < avail &&
            audioonly::ParseFrameHeader(p + frame.Length, avail - frame.Length, next))
            frame = next;
    }
    return src.Seek(audioStart);
}

bool Convert(const char* source, const char* target) {
    TFile src(CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!src.Valid())
        return false;
    TMp3Frame frame;
    std::uint64_t audioStart = 0;
    if (!LocateAudio(src, frame, audioStart))
        return false;

    TAcmStream acm;
    if (!acm.Open(frame, kInputChunk))
        return false;
    TStagedWav wav;
    if (!wav.Create(target))
        return false;

    // Feeds the file in chunks; bytes a call leaves unused stay at the front
    // of the input for the next one.
    DWORD pending = 0;
    bool eof = false;
    DWORD flags = ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_BLOCKALIGN;
    while (!eof || pending > 0) {
        if (!eof && pending < acm.InputCapacity()) {
            long got = src.Read(acm.Input() + pending, acm.InputCapacity() - pending);
            if (got < 0)
                return false;
            if (got == 0)
                eof = true;
            pending += static_cast<DWORD>(got);
        }
        if (pending == 0)
            break;
        DWORD used = 0, produced = 0;
        if (!acm.Convert(pending, flags, used, produced))
            return false;
        flags = ACM_STREAMCONVERTF_BLOCKALIGN;
        if (!wav.Append(acm.Output(), produced))
            return false;
        if (used == 0 && produced == 0) {
            if (eof)
                break;  // a partial frame at the end: the closing calls take it
            if (pending == acm.InputCapacity())
                return false;  // the decoder accepts nothing
            continue;
        }
        std::memmove(acm.Input(), acm.Input() + used, pending - used);
        pending -= used;
    }
    // The decoder may hold back the last frames until it is told that the
    // stream ends; ask until nothing more comes.
    for (int i = 0; i < kMaxClosingCalls; ++i) {
        DWORD used = 0, produced = 0;
        if (!acm.Convert(pending, ACM_STREAMCONVERTF_END, used, produced))
            break;
        if (!wav.Append(acm.Output(), produced))
            return false;
        std::memmove(acm.Input(), acm.Input() + used, pending - used);
        pending -= used;
        if (produced == 0)
            break;
    }
    if (wav.DataBytes() == 0)
        return false;
    return wav.Commit(static_cast<std::uint32_t>(frame.Rate), static_cast<std::uint16_t>(frame.Channels));
}

}  // namespace

extern "C" __declspec(dllexport) void __stdcall MP3ToWAV(HWND owner, const char* source, const char* target,
                                                         unsigned char* resultFlag) {
    bool ok = source && target && *source && *target && Convert(source, target);
    if (resultFlag)
        *resultFlag = ok ? 1 : 0;
}
