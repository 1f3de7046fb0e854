// FluidSynth behind MidiSynth. Only its synthesiser is used: our own sequencer sends the events at
// exact sample positions, so a capture is the same on every run.
#include <fluidsynth.h>

#include <unistd.h>

#include <vector>

#include "platform/audio/fluid_synths.h"

namespace qv {

namespace {

void quietLog(int, const char*, void*) {}

class FluidMidiSynth final : public MidiSynth {
public:
    FluidMidiSynth(fluid_settings_t* settings, fluid_synth_t* synth) : settings_(settings), synth_(synth) {}
    ~FluidMidiSynth() override {
        // The synthesiser goes first because it still refers to the settings it was made with.
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    void channelMessage(int ch, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) override {
        // The low four bits of status are ignored: the channel comes from ch, which may go past 15
        // since create() asks for 32 channels.
        switch (status & 0xF0) {
            case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
            case 0x90:
                // MIDI treats a note-on with velocity 0 as a note-off.
                if (d2 == 0) fluid_synth_noteoff(synth_, ch, d1);
                else fluid_synth_noteon(synth_, ch, d1, d2);
                break;
            case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
            case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
            case 0xC0: fluid_synth_program_change(synth_, ch, d1); break;
            case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
            // Two 7-bit halves, the low one first: d1 = 0 and d2 = 64 give 64 << 7 = 8192, the
            // centre of the range 0 to 16383.
            case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
            default: break;
        }
    }
    void resetChannels(int first, int count) override {
        for (int ch = first; ch < first + count; ++ch) {
            fluid_synth_all_sounds_off(synth_, ch);
            fluid_synth_cc(synth_, ch, 121, 0);  // reset all controllers
            // By MIDI convention controller 121 leaves volume, pan and bank as they are, so each
            // is set here: volume 100, pan 64 (the middle) and bank 0.
            fluid_synth_cc(synth_, ch, 7, 100);
            fluid_synth_cc(synth_, ch, 10, 64);
            // The bank has to be set before the program change, which is what picks a preset from
            // it.
            fluid_synth_cc(synth_, ch, 0, 0);
            fluid_synth_program_change(synth_, ch, 0);
            fluid_synth_pitch_bend(synth_, ch, 8192);
        }
    }
    void notesOff(int first, int count, bool cut) override {
        for (int ch = first; ch < first + count; ++ch) {
            // A cut silences the voices at once; otherwise the notes go into their release, and
            // sounding() can stay true until those voices end.
            if (cut) fluid_synth_all_sounds_off(synth_, ch);
            else fluid_synth_all_notes_off(synth_, ch);
        }
    }
    bool sounding() const override { return fluid_synth_get_active_voice_count(synth_) > 0; }
    void render(float* out, std::size_t frames) override {
        while (frames > 0) {
            // Chunks keep the count within int whatever frames is: 10000 frames go as 4096, 4096
            // and 1808.
            const int n = frames > 4096 ? 4096 : static_cast<int>(frames);
            // Both channels write into the same buffer, left from index 0 and right from index 1,
            // each in steps of 2, which interleaves them.
            fluid_synth_write_float(synth_, n, out, 0, 2, out, 1, 2);
            out += static_cast<std::size_t>(n) * 2;
            frames -= static_cast<std::size_t>(n);
        }
    }

private:
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
};

}  // namespace

std::string FluidSynths::findGeneralMidiSoundFont() {
    static const char* const candidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/soundfonts/default.sf2",    "/usr/share/soundfonts/FluidR3_GM.sf2",
    };
    // The first readable file in list order wins; an empty result means that none was found.
    for (const char* path : candidates)
        if (::access(path, R_OK) == 0) return path;
    return {};
}

Result FluidSynths::create(int sampleRate, const std::string& soundFont, std::unique_ptr<MidiSynth>& out) {
    out.reset();
    // FluidSynth's own messages would reach stderr; the engine reports failures itself.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, quietLog, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        return Result::failure(FailureKind::NoDevice, "FluidSynth could not start");
    }
    fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings, "synth.midi-channels", 32);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    // With FluidSynth's own locking off, calls on one synthesiser must not overlap from several
    // threads.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // Samples are read when a preset is first chosen, not all 140 MB at start.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        return Result::failure(FailureKind::NoDevice, "FluidSynth could not start");
    }
    // The last step that can fail: until it passes, both objects belong to this function and are
    // deleted here; afterwards FluidMidiSynth owns them.
    if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return Result::failure(FailureKind::BadFormat, soundFont + " is not a SoundFont FluidSynth can load");
    }
    out = std::make_unique<FluidMidiSynth>(settings, synth);
    return Result::success();
}

}  // namespace qv
