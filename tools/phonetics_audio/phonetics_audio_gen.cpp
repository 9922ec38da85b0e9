// Speaks the machine recordings of the alphabet and the syllable table at build time: each line
// of the list is "<asset path>\t<text>"; ".mp3" paths are encoded with LAME, ".wav" paths are
// written as PCM. Runs espeak-ng with its Reroror voice; nothing is fetched.

#include <espeak-ng/speak_lib.h>
#include <lame/lame.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Shared by collect, which appends to it, and main, which empties it before each list line so that
// one recording does not run into the next.
std::vector<short> g_samples;

// espeak-ng calls this repeatedly while it speaks, handing over the sound in pieces, so each piece
// is appended. A null wav marks the end of synthesis and adds nothing; returning 0 tells the
// engine to carry on.
int collect(short *wav, int count, espeak_EVENT *)
{
    if (wav && count > 0)
        g_samples.insert(g_samples.end(), wav, wav + count);
    return 0;
}

// Appends the low byte first whatever the host's byte order: value 16 in 4 bytes becomes 10 00 00
// 00 in hex.
void putLe(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}

std::string wavBytes(const std::vector<short> &pcm, int rate)
{
    std::string out = "RIFF";
    // Each sample takes 2 bytes. The RIFF size leaves out its own 8-byte header, so 36 covers
    // "WAVE" (4), the fmt chunk (24) and the data chunk's header (8): 1000 samples give data 2000
    // and RIFF size 2036.
    const std::uint32_t data = std::uint32_t(pcm.size() * 2);
    putLe(out, 36 + data, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, 1, 2);
    putLe(out, std::uint32_t(rate), 4);
    // Bytes per second for 16-bit mono, so a rate of 22050 gives 44100; the 2 that follows is the
    // size of one sample frame.
    putLe(out, std::uint32_t(rate * 2), 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out += "data";
    putLe(out, data, 4);
    out.append(reinterpret_cast<const char *>(pcm.data()), pcm.size() * 2);
    return out;
}

// Fills out only on success; every failure after lame_init closes the encoder before returning
// false.
bool mp3Bytes(const std::vector<short> &pcm, int rate, std::string &out)
{
    lame_global_flags *lame = lame_init();
    if (!lame)
        return false;
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 48);
    lame_set_quality(lame, 5);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    // LAME's worst-case bound, 1.25 bytes per sample plus 7200: 1000 samples reserve 8450 bytes.
    std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200);
    std::vector<short> samples = pcm;
    const int n = lame_encode_buffer(
        lame, samples.data(), samples.data(), int(samples.size()), buffer.data(), int(buffer.size()));
    if (n < 0) {
        lame_close(lame);
        return false;
    }
    // LAME holds back the last frames until flushed, so the end of the recording would be lost
    // without this. They go right after the first n bytes.
    const int tail = lame_encode_flush(lame, buffer.data() + n, int(buffer.size()) - n);
    lame_close(lame);
    if (tail < 0)
        return false;
    out.assign(reinterpret_cast<const char *>(buffer.data()), std::size_t(n + tail));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: phonetics_audio_gen <list.tsv> <output folder>\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "phonetics_audio_gen: cannot read " << argv[1] << "\n";
        return 1;
    }
    // Returns the sample rate that both encoders need, or a negative value on failure. In this
    // mode the samples go to the callback instead of a sound device.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0 || espeak_SetVoiceByName("ru") != EE_OK) {
        std::cerr << "phonetics_audio_gen: espeak-ng has no Reroror voice\n";
        return 1;
    }
    espeak_SetSynthCallback(collect);
    espeak_SetParameter(espeakRATE, 140, 0);
    const std::filesystem::path root(argv[2]);
    std::string line;
    int written = 0;
    while (std::getline(list, line)) {
        // Blank lines and lines without a tab are skipped silently. Only the first tab splits, so
        // later ones stay in the text.
        const std::size_t tab = line.find('\t');
        if (line.empty() || tab == std::string::npos)
            continue;
        const std::string path = line.substr(0, tab);
        const std::string text = line.substr(tab + 1);
        g_samples.clear();
        // The size counts the terminating zero. Text that yields no samples is treated as a
        // failure, so no empty recording is written.
        if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr)
                != EE_OK
            || espeak_Synchronize() != EE_OK || g_samples.empty()) {
            std::cerr << "phonetics_audio_gen: cannot speak " << text << "\n";
            return 1;
        }
        std::string bytes;
        // The match is case-sensitive and needs a name before the suffix; every other path gets
        // WAV bytes.
        const bool mp3 = path.size() > 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
        if (mp3) {
            if (!mp3Bytes(g_samples, rate, bytes)) {
                std::cerr << "phonetics_audio_gen: cannot encode " << path << "\n";
                return 1;
            }
        } else {
            bytes = wavBytes(g_samples, rate);
        }
        const std::filesystem::path target = root / std::filesystem::u8path(path);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // A failed open also leaves the stream in a failed state, so this one check covers opening
        // and writing.
        if (!out) {
            std::cerr << "phonetics_audio_gen: cannot write " << target << "\n";
            return 1;
        }
        ++written;
    }
    espeak_Terminate();
    std::cout << "phonetics_audio_gen: " << written << " recordings\n";
    return 0;
}
