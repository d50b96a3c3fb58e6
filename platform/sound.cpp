// Playing a wave file without waiting for it.
//
// The audio library is looked up at run time, so the programs start and stay
// silent on a machine without it or without a sound device. Only the handful
// of calls below are used.
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform.h"

namespace plat {

namespace {

// Holds the format fields from the "fmt " chunk and the raw interleaved bytes of the "data" chunk.
struct WaveData {
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bitsPerSample = 0;
    std::vector<unsigned char> samples;
};

// Builds little-endian values byte by byte, whatever the host's byte order or alignment. The top
// byte is widened to uint32_t before the 24-bit shift so that it never lands in an int's sign bit.
uint32_t ReadLe32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadLe16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Reads a RIFF/WAVE file of plain PCM samples (8 or 16 bits).
bool ReadWave(const std::string& path, WaveData& wave) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[4096];
    size_t n;
    // Stops collecting once 64 MiB are held. The last read may overshoot that by at most one
    // buffer.
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < (64u << 20))
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    size_t pos = 12;
    // Each chunk is a 4-byte id, a 4-byte size and a body padded to even length. A chunk at 12
    // with size 16 puts the next one at 36, and with size 17 at 38.
    while (pos + 8 <= bytes.size()) {
        uint32_t size = ReadLe32(&bytes[pos + 4]);
        size_t body = pos + 8;
        // A size that runs past the end is clipped to the bytes left, so a truncated file still
        // yields the samples it has.
        if (size > bytes.size() - body) size = uint32_t(bytes.size() - body);
        if (memcmp(&bytes[pos], "fmt ", 4) == 0 && size >= 16) {
            // Any format code other than 1 rejects the whole file.
            if (ReadLe16(&bytes[body]) != 1) return false;  // PCM only
            wave.channels = ReadLe16(&bytes[body + 2]);
            wave.rate = ReadLe32(&bytes[body + 4]);
            wave.bitsPerSample = ReadLe16(&bytes[body + 14]);
            haveFormat = true;
        } else if (memcmp(&bytes[pos], "data", 4) == 0) {
            // A later data chunk replaces an earlier one.
            wave.samples.assign(bytes.begin() + body, bytes.begin() + body + size);
        }
        pos = body + size + (size & 1);
    }
    return haveFormat && !wave.samples.empty() && wave.channels >= 1 && wave.channels <= 2 &&
           (wave.bitsPerSample == 8 || wave.bitsPerSample == 16) && wave.rate > 0;
}

// The audio library's entry points used here.
struct Audio {
    typedef int (*Open)(void** pcm, const char* name, int stream, int mode);
    typedef int (*SetParams)(void* pcm, int format, int access, unsigned channels, unsigned rate,
                             int softResample, unsigned latencyUs);
    typedef long (*WriteFrames)(void* pcm, const void* buffer, unsigned long frames);
    typedef int (*Simple)(void* pcm);
    typedef int (*ErrorHandlerSetter)(void* handler);
    Open open = nullptr;
    SetParams setParams = nullptr;
    WriteFrames write = nullptr;
    Simple drain = nullptr;
    Simple close = nullptr;
    bool ok = false;
};

// Has the variadic shape the library uses to call its error handler, and drops every report.
void SilentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

// Resolved once, in a static initialiser that runs on first use. The library handle is never
// closed, so the pointers stay valid for the whole process. ok is set only when all five calls
// were found.
const Audio& AudioLibrary() {
    static const Audio audio = [] {
        Audio a;
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return a;
        a.open = reinterpret_cast<Audio::Open>(dlsym(lib, "snd_pcm_open"));
        a.setParams = reinterpret_cast<Audio::SetParams>(dlsym(lib, "snd_pcm_set_params"));
        a.write = reinterpret_cast<Audio::WriteFrames>(dlsym(lib, "snd_pcm_writei"));
        a.drain = reinterpret_cast<Audio::Simple>(dlsym(lib, "snd_pcm_drain"));
        a.close = reinterpret_cast<Audio::Simple>(dlsym(lib, "snd_pcm_close"));
        // Keep the library quiet about a machine without a sound card.
        if (auto setter = reinterpret_cast<Audio::ErrorHandlerSetter>(dlsym(lib, "snd_lib_error_set_handler")))
            setter(reinterpret_cast<void*>(&SilentErrorHandler));
        a.ok = a.open && a.setParams && a.write && a.drain && a.close;
        return a;
    }();
    return audio;
}

// Set from the moment PlaySoundAsync claims playback until Play ends, on every path through Play.
std::atomic<bool> playing{false};

// Takes the wave by value, so the detached thread owns its samples. The frame count is bytes over
// the frame size: 1000 bytes of 16-bit stereo make 4-byte frames, so 250 frames. The call allows
// resampling and asks for 200000 microseconds of latency.
void Play(WaveData wave) {
    const Audio& audio = AudioLibrary();
    void* pcm = nullptr;
    const int kPlayback = 0, kFormatU8 = 1, kFormatS16Le = 2, kAccessRwInterleaved = 3;
    if (audio.ok && audio.open(&pcm, "default", kPlayback, 0) == 0) {
        int format = wave.bitsPerSample == 8 ? kFormatU8 : kFormatS16Le;
        if (audio.setParams(pcm, format, kAccessRwInterleaved, wave.channels, wave.rate, 1, 200000) == 0) {
            unsigned long frameBytes = wave.channels * wave.bitsPerSample / 8;
            audio.write(pcm, wave.samples.data(), wave.samples.size() / frameBytes);
            audio.drain(pcm);
        }
        audio.close(pcm);
    }
    playing.store(false);
}

}  // namespace

void PlaySoundAsync(const char* path) {
    if (!path) return;
    WaveData wave;
    if (!ReadWave(NativePath(path), wave)) return;
    if (!AudioLibrary().ok) return;
    // One sound at a time: a move sound while the last one still plays is dropped.
    bool expected = false;
    // Claims the single playback slot atomically. The file was already read on the calling thread,
    // so only a valid sound takes the slot.
    if (!playing.compare_exchange_strong(expected, true)) return;
    try {
        std::thread(Play, std::move(wave)).detach();
    } catch (...) {
        playing.store(false);
    }
}

}  // namespace plat
