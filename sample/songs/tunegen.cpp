// Build-time generator of the sample's two demo tunes, as 16-bit stereo WAV
// at 44100 Hz (Debian's lame turns them into the demo MP3 files):
//   tunegen <tune 1|2> <out.wav>
// Tune 1 is 3 seconds in A minor, tune 2 4 seconds in C major with a soft
// beat. Plain C++ for the build machine; the output is the same on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Note {
    double start;     // seconds
    double length;    // seconds
    int midi;         // pitch, 69 = A4
    double pan;       // -1 left .. 1 right
    double volume;    // 0..1
};

struct Tune {
    double seconds;
    std::vector<Note> notes;
    double beat;      // seconds between drum hits, 0 for none
};

double Frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

Tune MakeTune(int which) {
    Tune t;
    if (which == 1) {
        t.seconds = 3.0;
        t.beat = 0;
        // arpeggios of Am, F, G, Am over a held bass
        const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {57, 60, 64}};
        for (int c = 0; c < 4; ++c) {
            double at = c * 0.75;
            t.notes.push_back({at, 0.75, chords[c][0] - 12, 0.0, 0.35});
            for (int k = 0; k < 6; ++k)
                t.notes.push_back({at + k * 0.125, 0.2, chords[c][k % 3] + (k >= 3 ? 12 : 0),
                                   (k % 2) ? 0.6 : -0.6, 0.25});
        }
    } else {
        t.seconds = 4.0;
        t.beat = 0.5;
        const int melody[16] = {72, 74, 76, 79, 77, 76, 74, 72, 71, 72, 74, 76, 74, 71, 67, 72};
        for (int i = 0; i < 16; ++i)
            t.notes.push_back({i * 0.25, 0.24, melody[i], 0.3, 0.3});
        const int bass[4] = {48, 53, 55, 48};
        for (int i = 0; i < 4; ++i)
            t.notes.push_back({i * 1.0, 0.95, bass[i], -0.4, 0.3});
    }
    return t;
}

// A plucked tone: a few harmonics under an attack-decay envelope.
double Voice(double t, double length, double freq) {
    if (t < 0 || t >= length)
        return 0;
    double attack = std::fmin(1.0, t / 0.01);
    double release = std::fmin(1.0, (length - t) / 0.03);
    double env = attack * release * std::exp(-3.0 * t);
    double w = 2 * kPi * freq * t;
    return env * (std::sin(w) + 0.4 * std::sin(2 * w) + 0.15 * std::sin(3 * w));
}

void Put16(std::FILE* f, int v) {
    unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
    std::fwrite(b, 1, 2, f);
}

void Put32(std::FILE* f, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "1") != 0 && std::strcmp(argv[1], "2") != 0)) {
        std::fprintf(stderr, "usage: tunegen <1|2> <out.wav>\n");
        return 2;
    }
    Tune tune = MakeTune(std::atoi(argv[1]));
    const int frames = static_cast<int>(tune.seconds * kRate);
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    for (const Note& n : tune.notes) {
        int from = static_cast<int>(n.start * kRate);
        int to = std::min(frames, static_cast<int>((n.start + n.length) * kRate));
        double freq = Frequency(n.midi);
        for (int i = from; i < to; ++i) {
            double s = n.volume * Voice((i - from) / double(kRate), n.length, freq);
            left[i] += s * (1 - n.pan) / 2;
            right[i] += s * (1 + n.pan) / 2;
        }
    }
    if (tune.beat > 0) {
        // a short noise burst on every beat, from a fixed-seed generator
        std::uint32_t seed = 12345;
        for (double at = 0; at < tune.seconds; at += tune.beat) {
            int from = static_cast<int>(at * kRate);
            for (int i = from; i < std::min(frames, from + kRate / 10); ++i) {
                seed = seed * 1664525u + 1013904223u;
                double noise = (seed >> 8) / double(1u << 24) * 2 - 1;
                double s = 0.2 * noise * std::exp(-40.0 * (i - from) / kRate);
                left[i] += s;
                right[i] += s;
            }
        }
    }

    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) {
        std::perror(argv[2]);
        return 1;
    }
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 4;
    std::fwrite("RIFF", 1, 4, f);
    Put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, 2);
    Put32(f, kRate);
    Put32(f, kRate * 4);
    Put16(f, 4);
    Put16(f, 16);
    std::fwrite("data", 1, 4, f);
    Put32(f, dataBytes);
    for (int i = 0; i < frames; ++i) {
        for (double s : {left[i], right[i]}) {
            double c = std::fmax(-1.0, std::fmin(1.0, s));
            Put16(f, static_cast<int>(std::lround(c * 32000)));
        }
    }
    if (std::fclose(f) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
