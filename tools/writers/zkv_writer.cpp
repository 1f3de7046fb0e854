/*
 * Serialises a ZkvFile in one pass over its header, items and keys, then goes back to the items
 * twice, for their file entries and for their trailers. Out collects the bytes, and the layout
 * chosen at the start decides which key fields are present. Stored counts and list sizes can
 * differ, so the sound and subtitle loops follow the count and fill the gaps.
 */
#include "tools/writers/zkv_writer.h"

#include <algorithm>
#include <cstring>

namespace qv::tools {

namespace {

class Out {
public:
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    void f32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        i32(static_cast<std::int32_t>(u));
    }
    void floats(const float* f, int n) {
        for (int i = 0; i < n; ++i) f32(f[i]);
    }
    void text(const ZkvText& t) {
        i32(t.length);
        if (t.length > 0) {
            // The text is cut or zero-padded to its stored length: length 8 with 5 bytes gets
            // three zero bytes, so a reader that trusts the length stays aligned.
            std::string b = t.bytes;
            b.resize(static_cast<std::size_t>(t.length));
            bytes += b;
        }
    }
    std::string bytes;
};

}  // namespace

MovieKey neutralMovieKey(int startFrame) {
    MovieKey k;
    k.startFrame = startFrame;
    k.visible = 1;
    for (float& s : k.scale) s = 1;
    for (float& c : k.colour) c = 255;
    k.quaternion[3] = 1;
    return k;
}

std::string writeZkv(const ZkvFile& file) {
    // v only picks the layout. The header still gets file.version unchanged, so an unknown version
    // number survives.
    const std::int32_t v = file.version == kZkv2004050 || file.version == kZkv2006000 ? file.version : kZkv2006060;
    Out out;
    out.bytes = "ZKV";
    out.i32(file.version);
    out.i32(file.frameCount);
    out.i32(static_cast<std::int32_t>(file.items.size()));
    for (const ZkvItemRecord& item : file.items) {
        out.text(item.name);
        // A keyless item may keep a count of -1, but a stored 3 becomes 0, because no keys follow
        // to back it.
        out.i32(item.keys.empty() ? std::min(item.emptyKeyCount, 0) : static_cast<std::int32_t>(item.keys.size()));
        out.i32(item.kind);
        for (std::int32_t r : item.reserved) out.i32(r);
        for (const MovieKey& k : item.keys) {
            out.i32(k.startFrame);
            if (v == kZkv2006060) out.bytes.push_back(static_cast<char>(k.visible));
            out.i32(k.value);
            if (item.kind >= 0 && item.kind <= 5) out.floats(k.position, 3);
            if (zkvHasFileEntry(item.kind)) {
                out.floats(k.rotation, 3);
                if (v != kZkv2004050) out.floats(k.quaternion, 4);
                out.floats(k.scale, 3);
            }
            if (zkvHasFileEntry(item.kind) || item.kind == MovieColour) out.floats(k.colour, 4);
            if (item.kind == MovieCamera) out.floats(k.target, 3);
        }
    }
    for (const ZkvItemRecord& item : file.items) {
        if (!zkvHasFileEntry(item.kind)) continue;
        out.text(item.folder);
        out.text(item.fileName);
        out.text(item.extraText);
        out.i32(item.style);
    }
    out.i32(file.musicFlag);
    if (file.musicFlag == 1) {
        out.text(file.musicName);
        out.text(file.musicFile);
    }
    out.i32(file.soundCount);
    // A soundCount of 3 asks for two entries. If the list holds only one, a default entry takes
    // the second place, so the data still matches the count written above.
    for (int k = 0; k < zkvStoredEntries(file.soundCount); ++k) {
        const ZkvSoundEntry empty;
        const ZkvSoundEntry& s = static_cast<std::size_t>(k) < file.sounds.size() ? file.sounds[k] : empty;
        out.text(s.name);
        out.text(s.file);
    }
    out.i32(file.subtitleCount);
    for (int k = 0; k < zkvStoredEntries(file.subtitleCount); ++k)
        out.text(static_cast<std::size_t>(k) < file.subtitles.size() ? file.subtitles[k] : ZkvText());
    out.i32(file.reserved);
    out.text(file.nextMovie);
    for (const ZkvItemRecord& item : file.items) {
        out.text(item.trailerName);
        out.i32(item.trailerStyle);
    }
    out.bytes += file.trailing;
    return out.bytes;
}

}  // namespace qv::tools
