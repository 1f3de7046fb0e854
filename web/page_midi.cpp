/*
 * Plays MIDI channel messages through SoundFont samples and mixes the result into interleaved
 * stereo floats. A note-on becomes one voice for each matching zone of the font; render() then
 * steps the voices through the sample data, shaped by their envelope and by the current state of
 * their channel. Messages and rendering share the channel table and the voice list, and finished
 * voices are only marked done until prune() removes them. PageMidiSynths loads the font and hands
 * it to the synthesiser, which owns it from then on.
 */
#include "web/page_midi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "web/sound_font.h"

namespace qv::web {

namespace {

constexpr int kChannels = 32;
constexpr std::size_t kMaxVoices = 96;
// FluidSynth's default gain, so the music stands to the sound effects as it does natively.
constexpr float kGain = 0.2f;

struct Channel {
    int bank = 0, program = 0;
    int volume = 100, expression = 127, pan = 64;
    bool sustain = false;
    double bendSemitones = 0;
};

// One sounding zone of a note. It goes from held, through sustained if the pedal is down at
// key-up, to released (releasedAt no longer negative), and ends as done.
struct Voice {
    SoundFontVoice zone;
    int channel = 0, key = 0;
    double position = 0, step = 0;  // in samples of the font
    float gain = 0;
    double time = 0;                // seconds since the note started
    double releasedAt = -1;         // seconds, when the key (or the sustain) let go
    float releaseFrom = 0;          // the envelope's level when it did
    bool held = true, sustained = false, done = false;
};

class SoundFontSynth final : public MidiSynth {
public:
    SoundFontSynth(int rate, std::unique_ptr<SoundFont> font) : rate_(rate), font_(std::move(font)) {
        resetChannels(0, kChannels);
    }

    void channelMessage(int ch, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) override {
        if (ch < 0 || ch >= kChannels) return;
        Channel& c = channels_[static_cast<std::size_t>(ch)];
        switch (status & 0xF0) {
            case 0x80: release(ch, d1); break;
            case 0x90:
                // A note-on with velocity 0 counts as a note-off. It must not reach start(), which
                // divides by the velocity.
                if (d2 == 0) release(ch, d1);
                else start(ch, d1, d2);
                break;
            case 0xB0:
                switch (d1) {
                    case 0: c.bank = d2; break;
                    case 7: c.volume = d2; break;
                    case 10: c.pan = d2; break;
                    case 11: c.expression = d2; break;
                    case 64:
                        // Pedal values from 64 up hold notes. Lifting the pedal releases only
                        // voices whose key is already up; keys still down play on.
                        c.sustain = d2 >= 64;
                        if (!c.sustain)
                            for (Voice& v : voices_)
                                if (v.channel == ch && v.sustained) letGo(v);
                        break;
                    case 120: notesOff(ch, 1, true); break;
                    case 121: c.volume = 100, c.expression = 127, c.pan = 64, c.sustain = false, c.bendSemitones = 0; break;
                    case 123: notesOff(ch, 1, false); break;
                    default: break;
                }
                break;
            case 0xC0: c.program = d1; break;
            // The two 7-bit halves form 0 to 16383 with 8192 as the centre, for a range of two
            // semitones: d1 0 and d2 96 give 12288, which is one semitone up.
            case 0xE0: c.bendSemitones = ((d1 | (d2 << 7)) - 8192) / 8192.0 * 2.0; break;
            default: break;
        }
    }

    void resetChannels(int first, int count) override {
        for (int ch = std::max(0, first); ch < std::min(kChannels, first + count); ++ch) {
            notesOff(ch, 1, true);
            channels_[static_cast<std::size_t>(ch)] = Channel{};
            // Channel 10 of each sixteen is the drum kit, as in General MIDI.
            if (ch % 16 == 9) channels_[static_cast<std::size_t>(ch)].bank = 128;
        }
    }

    // A cut silences the voices at once, while otherwise they fade through their release and
    // prune() leaves them in the list.
    void notesOff(int first, int count, bool cut) override {
        for (Voice& v : voices_) {
            if (v.channel < first || v.channel >= first + count) continue;
            if (cut) v.done = true;
            else letGo(v);
        }
        prune();
    }

    bool sounding() const override {
        return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; });
    }

    void render(float* out, std::size_t frames) override {
        std::fill(out, out + frames * 2, 0.0f);
        const std::vector<std::int16_t>& data = font_->samples();
        const double dt = 1.0 / rate_;
        for (Voice& v : voices_) {
            const Channel& c = channels_[static_cast<std::size_t>(v.channel)];
            // Volume and expression act squared, so volume 100 with full expression gives
            // (100/127)^2, about 0.62. Even 127 to the fourth power fits in an int.
            const float level = v.gain * kGain * static_cast<float>(c.volume * c.volume * c.expression * c.expression) /
                                (127.0f * 127.0f * 127.0f * 127.0f);
            // Zone and channel pan add up and are clamped to 0 (left) to 1 (right). The cosine and
            // sine keep the power constant: the centre gives about 0.71 on both sides.
            const double pan = std::clamp(v.zone.pan / 1000.0 + (c.pan - 64) / 127.0, -0.5, 0.5) + 0.5;
            const float left = level * static_cast<float>(std::cos(pan * M_PI / 2)),
                        right = level * static_cast<float>(std::sin(pan * M_PI / 2));
            const double step = v.step * std::pow(2.0, c.bendSemitones / 12.0);
            for (std::size_t f = 0; f < frames && !v.done; ++f) {
                // envelope() may mark the voice done when its release has run out, hence the check
                // straight after it.
                const float env = envelope(v);
                if (v.done) break;
                const std::int64_t i = static_cast<std::int64_t>(v.position);
                const float t = static_cast<float>(v.position - static_cast<double>(i));
                std::int64_t j = i + 1;
                // At the loop's last sample, interpolate towards the loop start rather than the
                // sample beyond the loop, which would click.
                if (v.zone.loops && j >= v.zone.loopEnd) j = v.zone.loopStart;
                if (i >= v.zone.end || j >= v.zone.end) {
                    v.done = true;
                    break;
                }
                const float s = (data[static_cast<std::size_t>(i)] + (data[static_cast<std::size_t>(j)] - data[static_cast<std::size_t>(i)]) * t) / 32768.0f;
                out[f * 2] += s * env * left;
                out[f * 2 + 1] += s * env * right;
                v.position += step;
                // Subtracting the loop length keeps the fractional position, so the pitch does not
                // drift at the wrap.
                if (v.zone.loops && v.position >= static_cast<double>(v.zone.loopEnd))
                    v.position -= static_cast<double>(v.zone.loopEnd - v.zone.loopStart);
                v.time += dt;
            }
        }
        prune();
    }

private:
    // The volume envelope's level (amplitude) now; past the release, done.
    float envelope(Voice& v) {
        const SoundFontVoice& z = v.zone;
        auto held = [&](double t) -> float {
            if (t < z.delay) return 0.0f;
            t -= z.delay;
            if (t < z.attack) return static_cast<float>(t / z.attack);
            t -= z.attack;
            if (t < z.hold) return 1.0f;
            t -= z.hold;
            // The decay falls in centibels, linearly, towards the sustain level.
            const double cb = std::min(z.sustainCb, 1000.0 * t / std::max(z.decay, 1e-3));
            return static_cast<float>(std::pow(10.0, -cb / 200.0));
        };
        if (v.releasedAt < 0) return held(v.time);
        const double since = v.time - v.releasedAt;
        const double cb = 1000.0 * since / std::max(z.release, 1e-3);
        // 960 cB is 96 dB down, taken as silence; a release of 0.5 s therefore ends after 0.48 s.
        if (cb >= 960.0) {
            v.done = true;
            return 0.0f;
        }
        return v.releaseFrom * static_cast<float>(std::pow(10.0, -cb / 200.0));
    }

    void letGo(Voice& v) {
        if (v.releasedAt >= 0) return;
        // The level must be read before releasedAt is set, since envelope() switches to the
        // release branch from then on. Starting from this level avoids a jump when a key is let go
        // in mid-attack.
        v.releaseFrom = envelope(v);
        v.releasedAt = v.time;
        v.sustained = false;
    }

    void release(int ch, int key) {
        const bool sustain = channels_[static_cast<std::size_t>(ch)].sustain;
        for (Voice& v : voices_) {
            // Voices whose key is already up are skipped, so an earlier strike of the same key
            // keeps its own release or pedal state.
            if (v.channel != ch || v.key != key || !v.held) continue;
            v.held = false;
            if (sustain) v.sustained = true;
            else letGo(v);
        }
    }

    void start(int ch, int key, int velocity) {
        const Channel& c = channels_[static_cast<std::size_t>(ch)];
        font_->voicesFor(c.bank, c.program, key, velocity, zones_);
        for (const SoundFontVoice& z : zones_) {
            if (voices_.size() >= kMaxVoices) {
                // The oldest released voice makes room, else the oldest.
                auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.releasedAt >= 0; });
                // New voices go to the back and erasing keeps the order, so the first match is the
                // one started earliest.
                voices_.erase(oldest != voices_.end() ? oldest : voices_.begin());
            }
            Voice v;
            v.zone = z;
            v.channel = ch;
            v.key = key;
            v.position = static_cast<double>(z.start);
            const double cents = (key - z.rootKey) * z.scaleTuning + z.tuneCents;
            // Samples to advance per output frame. Key 72 on root 60 with a scale tuning of 100 is
            // 1200 cents, a factor of 2; a 22050 Hz sample mixed at 44100 Hz then steps by 1.0.
            v.step = std::pow(2.0, cents / 1200.0) * z.sample->rate / rate_;
            // The font's attenuation (scaled by 0.4, as FluidSynth does) and the velocity's: SF2's default
            // curve attenuates by 40 log10(127 / velocity) dB.
            const double velocityCb = 400.0 * std::log10(127.0 / velocity);
            // Velocity 127 adds no attenuation; velocity 64 adds about 119 cB, an amplitude of
            // about 0.25.
            v.gain = static_cast<float>(std::pow(10.0, -(z.attenuationCb * 0.4 + velocityCb) / 200.0));
            voices_.push_back(v);
        }
    }

    void prune() {
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done; }), voices_.end());
    }

    int rate_;
    std::unique_ptr<SoundFont> font_;
    std::array<Channel, kChannels> channels_{};
    std::vector<Voice> voices_;
    std::vector<SoundFontVoice> zones_;
};

}  // namespace

// Opening the file is the test for its presence; an empty string means it could not be opened.
std::string PageMidiSynths::findGeneralMidiSoundFont() {
    std::ifstream probe(soundFont_, std::ios::binary);
    return probe ? soundFont_ : std::string();
}

// out is assigned only on success, so a failure leaves the caller's synthesiser as it was.
Result PageMidiSynths::create(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out) {
    std::ifstream in(soundFont, std::ios::binary);
    if (!in) return Result::failure(FailureKind::NotFound, soundFont + " is not in the page");
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = std::make_unique<SoundFont>();
    if (Result loaded = font->load(bytes); !loaded) return loaded;
    if (sampleRate < 8000 || sampleRate > 192000) return Result::failure(FailureKind::Unsupported, "a mix rate the synthesiser does not take");
    out = std::make_unique<SoundFontSynth>(sampleRate, std::move(font));
    return Result::success();
}

}  // namespace qv::web
