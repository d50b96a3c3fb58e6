// Writes the move sound move.wav that ships in the host's working folder: a
// short click, 70 ms of a 1,100 Hz tone that rises within 2 ms and dies away
// exponentially, as 16-bit mono PCM at 22,050 samples per second.
//
// Usage: make_move_sound <output file>
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <vector>

namespace {

void PutLe16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutLe32(std::vector<unsigned char>& out, uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_move_sound <output file>\n");
        return 2;
    }
    const unsigned rate = 22050;
    const unsigned samples = rate * 70 / 1000;
    const double frequency = 1100.0;
    const double pi = 3.14159265358979323846;

    std::vector<unsigned char> data;
    for (unsigned i = 0; i < samples; ++i) {
        double t = static_cast<double>(i) / rate;
        double attack = t < 0.002 ? t / 0.002 : 1.0;
        double envelope = attack * exp(-t / 0.015);
        double value = 0.6 * envelope * sin(2.0 * pi * frequency * t);
        int sample = static_cast<int>(lround(value * 32767.0));
        PutLe16(data, static_cast<uint16_t>(static_cast<int16_t>(sample)));
    }

    std::vector<unsigned char> file;
    PutTag(file, "RIFF");
    PutLe32(file, static_cast<uint32_t>(36 + data.size()));
    PutTag(file, "WAVE");
    PutTag(file, "fmt ");
    PutLe32(file, 16);
    PutLe16(file, 1);         // PCM
    PutLe16(file, 1);         // mono
    PutLe32(file, rate);      // samples per second
    PutLe32(file, rate * 2);  // bytes per second
    PutLe16(file, 2);         // bytes per sample frame
    PutLe16(file, 16);        // bits per sample
    PutTag(file, "data");
    PutLe32(file, static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());

    FILE* out = fopen(argv[1], "wb");
    if (!out) {
        fprintf(stderr, "make_move_sound: cannot write %s\n", argv[1]);
        return 1;
    }
    bool written = fwrite(file.data(), 1, file.size(), out) == file.size();
    if (fclose(out) != 0) written = false;
    if (!written) {
        fprintf(stderr, "make_move_sound: cannot write %s\n", argv[1]);
        remove(argv[1]);
        return 1;
    }
    return 0;
}
