// The product picture is stored packed: a stream of 3-byte pixels cut into
// pieces, each led by one byte. A lead byte n below 128 is followed by n + 1
// pixels taken as they are; from 128 on it is followed by one pixel that
// stands for n - 126 equal ones (2 to 129). The picture of a disc with a
// waveform on white packs to about a third of its size. Plain C++: the
// build-time picture generator packs with it, the form unpacks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ui {

// Packs count pixels of 3 bytes each, starting at px.
inline std::vector<uint8_t> PackPixels(const uint8_t* px, size_t count) {
    std::vector<uint8_t> out;
    auto same = [px](size_t a, size_t b) { return std::memcmp(px + 3 * a, px + 3 * b, 3) == 0; };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 129 && same(i, i + run)) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(126 + run));
            out.insert(out.end(), px + 3 * i, px + 3 * i + 3);
            i += run;
            continue;
        }
        // literals up to the next pair of equal pixels, at most 128
        size_t n = 1;
        while (i + n < count && n < 128 && !(i + n + 1 < count && same(i + n, i + n + 1))) ++n;
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), px + 3 * i, px + 3 * (i + n));
        i += n;
    }
    return out;
}

// Unpacks exactly count pixels into out (3 * count bytes). false, with out
// empty, when the data is damaged: cut short, running past count pixels, or
// with bytes left over.
inline bool UnpackPixels(const uint8_t* data, size_t size, size_t count, std::vector<uint8_t>& out) {
    out.clear();
    if (count > SIZE_MAX / 3) return false;
    out.reserve(3 * count);
    size_t at = 0;
    while (at < size) {
        const unsigned lead = data[at++];
        const size_t n = lead < 128 ? lead + 1 : lead - 126;
        const size_t bytes = lead < 128 ? 3 * n : 3;
        if (size - at < bytes || count - out.size() / 3 < n) {
            out.clear();
            return false;
        }
        if (lead < 128) {
            out.insert(out.end(), data + at, data + at + bytes);
        } else {
            for (size_t k = 0; k < n; ++k) out.insert(out.end(), data + at, data + at + 3);
        }
        at += bytes;
    }
    if (out.size() != 3 * count) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace ui
