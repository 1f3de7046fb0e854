/*
 * Describes one file on stdout as a JSON object, also when the file is refused. The commands take
 * much the same path: pick out the file name, start the object, load the bytes or hand the media
 * service a path, merge in what the parser reports, then let finish print the object and turn the
 * reason for a refusal into the exit status. An empty reason means success throughout. The status
 * is 2 for bad arguments, before any JSON is printed, 1 for a refused file and 0 otherwise.
 */
#include "tools/commands/inspect_media.h"

#include <cstdio>
#include <deque>

#include "audio/asx_playlist.h"
#include "audio/midi_file.h"
#include "audio/wav_file.h"
#include "base/fs/path_resolver.h"
#include "base/gfx/effect.h"
#include "base/gfx/effect_file.h"
#include "base/media/video_file.h"
#include "core/input_record.h"
#include "render/effect_slots.h"
#include "tools/commands/inspect_effect.h"
#include "tools/media/render_on_demand.h"
#include "tools/json/media_json.h"
#include "tools/json/sound_json.h"
#include "world/file_ops.h"

namespace qv::tools {

namespace {

using nlohmann::json;

// A file name or message that is not valid UTF-8 gets replacement characters; the library's
// default handler would throw here.
void print(const json& j) { std::printf("%s\n", j.dump(2, ' ', false, json::error_handler_t::replace).c_str()); }

// The one FILE these forms take; anything else is a bad option.
bool fileOf(const Args& args, const char* what, std::string& file) {
    for (const std::string& a : args) {
        // Only a leading "--" marks an option, so "-a.wav" is taken as the file, while a second
        // file name ends in the error like an unknown option.
        if (file.empty() && a.rfind("--", 0) != 0) {
            file = a;
        } else {
            std::fprintf(stderr, "inspect: '%s' is not an option of a %s; usage: quorvane-tool inspect FILE [--format NAME]\n",
                         a.c_str(), what);
            return false;
        }
    }
    return !file.empty();
}

json head(const std::string& file, const InspectAs& as) {
    json out = json::object();
    out["file"] = file;
    if (!as.format.empty()) out["format"] = as.format;
    if (as.guessed) out["guessed"] = true;
    return out;
}

// Prints the form with its messages; the refusal, when there is one, goes on stderr too.
int finish(json& out, std::vector<std::string> messages, const std::string& file, const std::string& refused) {
    if (!refused.empty()) {
        // A reason that names the file already (the recording reader's "FILE:LINE: ...") is kept as it is.
        const std::string line = refused.rfind(file, 0) == 0 ? refused : file + ": " + refused;
        messages.push_back(line);
        // A "refused" member already merged in from a parser's report is kept, not overwritten.
        if (!out.contains("refused")) out["refused"] = refused;
        std::fprintf(stderr, "inspect: %s\n", line.c_str());
    }
    out["messages"] = messages;
    print(out);
    return refused.empty() ? 0 : 1;
}

// The file's bytes, or why there are none.
Result bytesOf(const std::string& file, std::string& bytes) {
    const std::string sjis = commandLinePath(file);
    if (readContentFile(sjis, bytes)) return Result::success();
    // The read says only that it failed, so the reason is asked for afterwards. If the check finds
    // nothing wrong, a general failure is returned, and a failed read never comes back as success.
    Result why = checkContentFile(sjis);
    return why ? Result::failure(FailureKind::Unreadable, "cannot be read") : why;
}

// A media file as the platform's media service reads it and as the player opens it.
json describeMedia(VideoFiles* video, const std::string& path, std::string& refused) {
    json out = json::object();
    if (!video) {
        refused = kNoVideoDecoder;
        return out;
    }
    MediaInfo info;
    if (Result described = video->describe(path, info); !described) {
        refused = described.message;
        return out;
    }
    out.update(mediaInfoToJson(info));
    std::unique_ptr<VideoFile> opened;
    const Result plays = video->open(path, 44100, opened);
    out["plays"] = plays.ok();
    // What describe found stays in the object, so a file that is understood but cannot be opened
    // is shown with its details as well as the reason.
    if (!opened) {
        refused = plays.message;
        return out;
    }
    out["pictures"] = opened->hasPictures();
    out["sound"] = opened->hasSound();
    // Its first second, as the player pulls it: a file whose streams open but hold nothing ends at once.
    VideoImage image;
    const bool picture = opened->hasPictures() && (opened->advancePictures(1.0, image) || !image.bgra.empty());
    // One second at the 44100 Hz asked for in open: 44100 frames of two floats each, 88200 in all.
    std::vector<float> samples(2 * 44100, 0.0f);
    const bool sound = opened->hasSound() && opened->mixSound(samples.data(), 44100) > 0;
    out["firstSecond"] = {{"picture", picture}, {"sound", sound}};
    // One decoding stream is enough: a file with sound alone passes with "picture": false.
    if (!picture && !sound) refused = "its streams open but nothing in them decodes: the player ends it at once";
    return out;
}

}  // namespace

int inspectSoundCommand(const Args& args, const ToolServices&, const InspectAs& as) {
    std::string file;
    if (!fileOf(args, "sound", file)) return 2;
    json out = head(file, as);
    std::string bytes;
    if (Result r = bytesOf(file, bytes); !r) return finish(out, {}, file, r.message);
    Sound sound;
    WavReport report;
    const Result read = parseWav(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), sound, &report);
    // Merged before the result is tested, so a refused file still shows what the parser reported
    // about it.
    out.update(wavToJson(sound, report, read, bytes.size()));
    return finish(out, {}, file, read ? std::string() : read.message);
}

int inspectMusicCommand(const Args& args, const ToolServices&, const InspectAs& as) {
    std::string file;
    if (!fileOf(args, "MIDI file", file)) return 2;
    json out = head(file, as);
    std::string bytes;
    if (Result r = bytesOf(file, bytes); !r) return finish(out, {}, file, r.message);
    MidiSong song;
    MidiReport report;
    const Result read = parseMidiFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), song, &report);
    out.update(midiToJson(song, report, read));
    return finish(out, {}, file, read ? std::string() : read.message);
}

int inspectMediaCommand(const Args& args, const ToolServices& services, const InspectAs& as) {
    std::string file;
    if (!fileOf(args, "media file", file)) return 2;
    json out = head(file, as);
    std::string refused;
    out.update(describeMedia(services.backends.video, resolveContentPath(commandLinePath(file)), refused));
    return finish(out, {}, file, refused);
}

int inspectPlaylistCommand(const Args& args, const ToolServices& services, const InspectAs& as) {
    std::string file;
    if (!fileOf(args, "playlist", file)) return 2;
    json out = head(file, as);
    // A stream named .asx can be large: its first bytes say whether it is a playlist at all.
    constexpr std::size_t kMaxPlaylistBytes = 4u << 20;
    // One byte more than the limit: a file of exactly 4194304 bytes passes, while a buffer filled
    // to 4194305 shows that the file is larger without reading the rest.
    std::string bytes(kMaxPlaylistBytes + 1, '\0');
    if (std::FILE* f = openContentFile(commandLinePath(file))) {
        // Cut to what was read, or the zero padding would count as part of the file in the tests
        // below.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    } else {
        std::string none;
        return finish(out, {}, file, bytesOf(file, none).message);
    }
    const std::string path = resolveContentPath(commandLinePath(file));
    std::string refused;
    if (!looksLikeAsx(bytes)) {
        // Not XML: the media service reads it as what its bytes are (an ASF stream named .asx).
        out["playlist"] = false;
        // Merged at the top level, as for a plain media file. A real playlist nests these members
        // under "media", because its own "plays" holds the index of the chosen entry.
        out.update(describeMedia(services.backends.video, path, refused));
        return finish(out, {}, file, refused);
    }
    out["playlist"] = true;
    // Tested only after looksLikeAsx, so the limit binds playlists and not a long stream that has
    // the extension.
    if (bytes.size() > kMaxPlaylistBytes) return finish(out, {}, file, "larger than a playlist may be (4 MiB)");
    std::vector<AsxEntry> entries;
    // A negative result means that no entry can be played. The entries are listed in that case
    // too, and "plays" is null.
    const int chosen = chooseAsxEntry(path, asxReferences(bytes), entries);
    out["entries"] = asxEntriesToJson(entries);
    out["plays"] = chosen >= 0 ? json(chosen) : json(nullptr);
    if (chosen < 0) return finish(out, {}, file, "no entry of the playlist names a file that is there");
    out["media"] = describeMedia(services.backends.video, entries[static_cast<std::size_t>(chosen)].path, refused);
    return finish(out, {}, file, refused);
}

// Which slot loads a file of this name, and what the runtime does when the file is refused.
json effectSlotOf(const std::string& file) {
    json out = {{"slot", nullptr}};
    const std::string name = fileNameOf(file);
    for (int slot = 0; slot < kEffectSlotCount; ++slot) {
        const std::string_view slotFile = effectSlotFile(slot);
        // Folders and letter case are ignored, slots with an empty file name are passed over, and
        // the first match wins.
        if (slotFile.empty() || !equalsIgnoringCase(fileNameOf(slotFile), name)) continue;
        out["slot"] = slot;
        out["slotFile"] = std::string(slotFile);
        return out;
    }
    return out;
}

int inspectEffectCommand(const Args& given, const ToolServices& services, const InspectAs& as) {
    Args args;
    bool glsl = false;
    for (const std::string& a : given) {
        // Taken out before fileOf sees the arguments, since it refuses whatever starts with "--".
        if (a == "--glsl")
            glsl = true;
        else
            args.push_back(a);
    }
    std::string file;
    if (!fileOf(args, "effect file", file)) return 2;
    json out = head(file, as);
    std::string bytes;
    if (Result r = bytesOf(file, bytes); !r) return finish(out, {}, file, r.message);
    if (!gfx::isEffectFormat(bytes)) {
        // The Direct3D 9 syntax: read by our reader, compiled as the runtime compiles it.
        std::string refused;
        out.update(direct3D9EffectToJson(fileNameOf(file), resolveContentPath(commandLinePath(file)), bytes, services, glsl,
                                         refused));
        // "read" rests on whether the object has techniques, not on the reason being empty, so the
        // two can differ.
        out["read"] = out.contains("techniques");
        out.update(effectSlotOf(file));
        // The slot has to be merged in before this test. effectSlotOf sets "slotFile" whenever it
        // sets a slot number, so the name is there to be read.
        if (!refused.empty() && !out["slot"].is_null())
            out["loader"] = "the \"ERROR\" box shows this and the slot stays empty (" + out["slotFile"].get<std::string>() + ")";
        return finish(out, {}, file, refused);
    }
    gfx::EffectFile effect;
    const Result read = gfx::readEffectFile(bytes, fileNameOf(file), effect);
    out["read"] = read.ok();
    out["effectFormat"] = "qvfx";
    if (!read) {
        // "<name>(<line>): <why>": the line, and the reason without the name.
        const std::string& m = read.message;
        // For "a.fx(12): bad token" open is 4 and close is 7: strtol reads 12 and stops at the
        // bracket, and the message starts at 10 with "bad token". Without "): " the message is
        // kept whole and the line is null.
        const std::size_t open = m.find('('), close = m.find("): ");
        long line = 0;
        if (open != std::string::npos && close != std::string::npos && close > open)
            line = std::strtol(m.c_str() + open + 1, nullptr, 10);
        out["error"] = {{"line", line ? json(line) : json(nullptr)},
                        {"message", close != std::string::npos ? m.substr(close + 3) : m}};
        return finish(out, {}, file, read.message);
    }
    out.update(effectFileToJson(effect));
    if (glsl) addOwnEffectGlsl(effect, out);
    // Compiled as the runtime compiles it, on a device of the tool's: the driver's errors name the
    // file's lines (the programs carry #line).
    std::unique_ptr<gfx::Device> device;
    // "compiles" has three values: true, false, and null when there was no device to try on. Null
    // is not a refusal, so the command still returns 0.
    if (!services.render) {
        out["compiles"] = nullptr;
        out["compileNote"] = "this tool has no GL device to compile the programs on";
    } else if (Result made = services.render->createHeadlessDevice(16, 16, device, nullptr); !made) {
        out["compiles"] = nullptr;
        out["compileNote"] = "no GL device to compile the programs on: " + made.message;
    } else {
        gfx::Effect* compiled = nullptr;
        const Result built = gfx::CreateEffectFromDescription(*device, effect, fileNameOf(file), compiled);
        // Only the result matters, so the effect is released at once, while its device still
        // exists.
        if (compiled) compiled->Release();
        out["compiles"] = built.ok();
        if (!built) {
            out["compileError"] = built.message;
            return finish(out, {}, file, built.message);
        }
    }
    return finish(out, {}, file, {});
}

int inspectInputRecordingCommand(const Args& args, const ToolServices&, const InspectAs& as) {
    std::string file;
    if (!fileOf(args, "input recording", file)) return 2;
    json out = head(file, as);
    std::string bytes;
    if (Result r = bytesOf(file, bytes); !r) return finish(out, {}, file, r.message);
    long lines = 0;
    for (char c : bytes) lines += c == '\n';
    // A last line without a newline counts too: "a\nb" and "a\nb\n" both give 2, and an empty file
    // gives 0.
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    std::deque<RecordedEvent> events;
    long failedLine = 0;
    // The reader gets the path, not the bytes; those serve for the line count and for the reason
    // when the file cannot be read.
    const Result read = readInputRecording(resolveContentPath(commandLinePath(file)), events, &failedLine);
    out["read"] = read.ok();
    out.update(inputRecordingToJson(events, lines, failedLine));
    return finish(out, {}, file, read ? std::string() : read.message);
}

}  // namespace qv::tools
