/*
 * Turns the bytes of an SF2 file into samples, instruments and presets, and answers which voices a
 * note sounds. load checks the RIFF frame, copies the 16-bit sample data, then reads the preset
 * tables, where a record's zones end at the next record's first zone. voicesFor follows a preset's
 * matching zones to instruments, and their matching zones to samples. Links are checked there and
 * not in load. The voices point into samples_, so the object must outlive them.
 */
#include "web/sound_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes/byte_reader.h"

namespace qv::web {

namespace {

// Generator numbers of the SF2 format.
enum Gen {
    // load uses these values as indexes into Zone's gen and set arrays, so kGenCount must stay
    // equal to their length of 61.
    kStartOffset = 0, kEndOffset = 1, kLoopStartOffset = 2, kLoopEndOffset = 3, kStartCoarse = 4,
    kEndCoarse = 12, kPan = 17, kDelayVol = 33, kAttackVol = 34, kHoldVol = 35, kDecayVol = 36,
    kSustainVol = 37, kReleaseVol = 38, kInstrument = 41, kKeyRange = 43, kVelRange = 44,
    kLoopStartCoarse = 45, kAttenuation = 48, kLoopEndCoarse = 50, kCoarseTune = 51, kFineTune = 52,
    kSampleId = 53, kSampleModes = 54, kScaleTuning = 56, kRootKey = 58, kGenCount = 61,
};

Result damaged(const std::string& what) { return Result::failure(FailureKind::BadFormat, "SoundFont: " + what); }

struct Chunk {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// The sub-chunks of a LIST body by their ids.
bool findChunk(ByteReader list, const char* id, Chunk& out) {
    // A sub-chunk is a four-byte id, a 32-bit size and the body, so fewer than 8 bytes left end
    // the search. The reader comes by value, which lets load search the same list from its start
    // for each id.
    while (list.remaining() >= 8) {
        char name[4];
        list.bytes(name, 4);
        const std::uint32_t size = list.u32();
        if (!list.holds(1, size)) return false;
        if (std::memcmp(name, id, 4) == 0) {
            out = {list.pointer(), size};
            return true;
        }
        // Bodies are padded to an even length: a size of 5 moves on by 6 bytes.
        list.skip(size + (size & 1));
    }
    return false;
}

// 1200 timecents double the time: 0 gives 1 second, 1200 gives 2, and the default -12000 gives
// 2^-10, about 1 ms. The lowest 16-bit value stands for no time at all.
double timecents(std::int16_t value) { return value <= -32768 ? 0.0 : std::pow(2.0, value / 1200.0); }

}  // namespace

Result SoundFont::load(const std::vector<std::uint8_t>& file) {
    ByteReader in(file.data(), file.size());
    char riff[4], kind[4];
    in.bytes(riff, 4);
    const std::uint32_t size = in.u32();
    in.bytes(kind, 4);
    if (in.failed() || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(kind, "sfbk", 4) != 0)
        return damaged("not a SoundFont (no RIFF sfbk)");
    ByteReader body = in.sub(std::min<std::size_t>(size - 4, in.remaining()));
    Chunk sdta, pdta;
    bool haveS = false, haveP = false;
    while (body.remaining() >= 12) {
        char name[4], listKind[4];
        body.bytes(name, 4);
        const std::uint32_t chunkSize = body.u32();
        if (!body.holds(1, chunkSize) || chunkSize < 4) return damaged("a chunk runs past the file");
        ByteReader list = body.sub(chunkSize);
        body.skip(chunkSize & 1);
        list.bytes(listKind, 4);
        if (std::memcmp(name, "LIST", 4) != 0) continue;
        if (std::memcmp(listKind, "sdta", 4) == 0) haveS = findChunk(list, "smpl", sdta);
        if (std::memcmp(listKind, "pdta", 4) == 0) {
            pdta = {list.pointer(), list.remaining()};
            haveP = true;
        }
    }
    if (!haveS || !haveP) return damaged("no sample data or no preset data");
    data_.resize(sdta.size / 2);
    for (std::size_t i = 0; i < data_.size(); ++i)
        data_[i] = static_cast<std::int16_t>(sdta.data[2 * i] | (sdta.data[2 * i + 1] << 8));

    const ByteReader hydra(pdta.data, pdta.size);
    Chunk phdr, pbag, pgen, inst, ibag, igen, shdr;
    if (!findChunk(hydra, "phdr", phdr) || !findChunk(hydra, "pbag", pbag) || !findChunk(hydra, "pgen", pgen) ||
        !findChunk(hydra, "inst", inst) || !findChunk(hydra, "ibag", ibag) || !findChunk(hydra, "igen", igen) ||
        !findChunk(hydra, "shdr", shdr))
        return damaged("a part of the preset data is missing");
    const std::size_t sampleCount = shdr.size / 46;
    // The last record just marks the end, as in the instrument and preset tables. Writing i + 1
    // also keeps an empty table from wrapping below zero.
    for (std::size_t i = 0; i + 1 < sampleCount; ++i) {
        ByteReader r(shdr.data + i * 46 + 20, 26);
        SoundFontSample s;
        s.start = r.u32();
        s.end = r.u32();
        s.loopStart = r.u32();
        s.loopEnd = r.u32();
        s.rate = r.u32();
        s.rootKey = r.u8();
        s.correction = static_cast<std::int8_t>(r.u8());
        // A bad sample becomes an empty one and keeps its place, because instrument zones name
        // samples by index. voicesFor passes over it, since its end is not past its start.
        if (s.end > data_.size() || s.start > s.end || s.rate == 0) s = SoundFontSample{};
        samples_.push_back(s);
    }
    // Zones: bag k spans generators [bag[k], bag[k+1]).
    auto readZones = [&](const Chunk& bags, const Chunk& gens, std::size_t firstBag, std::size_t endBag,
                         int linkGen, std::vector<Zone>& zones, int& global) {
        const std::size_t bagCount = bags.size / 4, genTotal = gens.size / 4;
        for (std::size_t b = firstBag; b < endBag && b + 1 < bagCount; ++b) {
            // Two neighbouring bags are read at once: generator index, modulator index (skipped),
            // then the next bag's generator index. The test on b + 1 keeps these 8 bytes inside
            // the table.
            ByteReader br(bags.data + b * 4, 8);
            const std::size_t g0 = br.u16();
            br.skip(2);
            const std::size_t g1 = br.u16();
            // The braces zero gen and set, which have no initialisers of their own.
            Zone z{};
            for (std::size_t g = g0; g < g1 && g < genTotal; ++g) {
                ByteReader gr(gens.data + g * 4, 4);
                const int op = gr.u16();
                const std::uint8_t lo = gr.u8(), hi = gr.u8();
                if (op == kKeyRange) z.keyLow = lo, z.keyHigh = hi;
                else if (op == kVelRange) z.velLow = lo, z.velHigh = hi;
                else if (op == linkGen) z.link = lo | (hi << 8);
                else if (op >= 0 && op < kGenCount) {
                    z.gen[op] = static_cast<std::int16_t>(lo | (hi << 8));
                    z.set[op] = true;
                }
            }
            // A zone without a link is the global zone if it comes first, and holds defaults for
            // the others; a later one is dropped. global is then 0, its index in zones.
            if (z.link < 0) {
                if (zones.empty() && global < 0) global = 0, zones.push_back(z);
                continue;
            }
            zones.push_back(z);
        }
    };
    const std::size_t instCount = inst.size / 22;
    for (std::size_t i = 0; i + 1 < instCount; ++i) {
        ByteReader r(inst.data + i * 22 + 20, 4);
        const std::size_t b0 = r.u16();
        // The next record's first bag is this one's end, so first bags 4 and 7 give zones 4, 5 and
        // 6.
        ByteReader next(inst.data + (i + 1) * 22 + 20, 2);
        Instrument instrument;
        readZones(ibag, igen, b0, next.u16(), kSampleId, instrument.zones, instrument.global);
        instruments_.push_back(std::move(instrument));
    }
    const std::size_t presetCount = phdr.size / 38;
    for (std::size_t i = 0; i + 1 < presetCount; ++i) {
        ByteReader r(phdr.data + i * 38 + 20, 6);
        Preset p;
        p.program = r.u16();
        p.bank = r.u16();
        const std::size_t b0 = r.u16();
        ByteReader next(phdr.data + (i + 1) * 38 + 24, 2);
        readZones(pbag, pgen, b0, next.u16(), kInstrument, p.zones, p.global);
        presets_.push_back(std::move(p));
    }
    if (presets_.empty()) return damaged("no presets");
    return Result::success();
}

// An exact match wins, and the first of duplicates. Otherwise bank 8 program 5 falls back to bank
// 0 program 5, and bank 128 with a missing program to its program 0. Null if that is missing too.
const SoundFont::Preset* SoundFont::find(int bank, int program) const {
    for (const Preset& p : presets_)
        if (p.bank == bank && p.program == program) return &p;
    for (const Preset& p : presets_)
        if (p.bank == (bank == 128 ? 128 : 0) && p.program == (bank == 128 ? 0 : program)) return &p;
    return nullptr;
}

void SoundFont::voicesFor(int bank, int program, int key, int velocity, std::vector<SoundFontVoice>& out) const {
    out.clear();
    const Preset* preset = find(bank, program);
    if (!preset) return;
    // A global zone sits at index 0, so the loop starts at 1 and it makes no voice itself.
    const Zone* pglobal = preset->global >= 0 ? &preset->zones[0] : nullptr;
    for (std::size_t pz = pglobal ? 1 : 0; pz < preset->zones.size(); ++pz) {
        const Zone& p = preset->zones[pz];
        if (key < p.keyLow || key > p.keyHigh || velocity < p.velLow || velocity > p.velHigh) continue;
        if (p.link < 0 || static_cast<std::size_t>(p.link) >= instruments_.size()) continue;
        const Instrument& instrument = instruments_[static_cast<std::size_t>(p.link)];
        const Zone* iglobal = instrument.global >= 0 ? &instrument.zones[0] : nullptr;
        for (std::size_t iz = iglobal ? 1 : 0; iz < instrument.zones.size(); ++iz) {
            const Zone& z = instrument.zones[iz];
            if (key < z.keyLow || key > z.keyHigh || velocity < z.velLow || velocity > z.velHigh) continue;
            if (z.link < 0 || static_cast<std::size_t>(z.link) >= samples_.size()) continue;
            // Instrument generators: the zone's, else the global zone's, else the default; preset
            // generators add to them.
            auto gen = [&](int op, int fallback) {
                // Say the instrument zone leaves fine tune unset, its global zone has 10 and the
                // preset zone 5: the result is 15. A preset zone's value replaces the preset
                // global's; the two are not summed.
                int v = z.set[op] ? z.gen[op] : iglobal && iglobal->set[op] ? iglobal->gen[op] : fallback;
                if (op != kSampleModes && op != kRootKey && op != kSampleId)
                    v += p.set[op] ? p.gen[op] : pglobal && pglobal->set[op] ? pglobal->gen[op] : 0;
                return v;
            };
            const SoundFontSample& s = samples_[static_cast<std::size_t>(z.link)];
            if (s.end <= s.start) continue;
            SoundFontVoice v;
            v.sample = &s;
            // Coarse offsets count in steps of 32768 samples: fine 5 with coarse 1 moves the start
            // by 32773.
            v.start = s.start + gen(kStartOffset, 0) + 32768LL * gen(kStartCoarse, 0);
            v.end = s.end + gen(kEndOffset, 0) + 32768LL * gen(kEndCoarse, 0);
            v.loopStart = s.loopStart + gen(kLoopStartOffset, 0) + 32768LL * gen(kLoopStartCoarse, 0);
            v.loopEnd = s.loopEnd + gen(kLoopEndOffset, 0) + 32768LL * gen(kLoopEndCoarse, 0);
            const std::int64_t last = static_cast<std::int64_t>(data_.size());
            // The order matters: each clamp takes its bounds from values already clamped, so low
            // never passes high, which std::clamp requires, and the loop ends up inside the sample
            // data.
            v.start = std::clamp<std::int64_t>(v.start, 0, last);
            v.end = std::clamp<std::int64_t>(v.end, v.start, last);
            v.loopStart = std::clamp<std::int64_t>(v.loopStart, v.start, v.end);
            v.loopEnd = std::clamp<std::int64_t>(v.loopEnd, v.loopStart, v.end);
            const int modes = gen(kSampleModes, 0) & 3;
            // Modes 1 and 3 loop, 0 and 2 do not. A loop shorter than two samples counts as none.
            v.loops = (modes == 1 || modes == 3) && v.loopEnd > v.loopStart + 1;
            const int root = gen(kRootKey, -1);
            v.rootKey = root >= 0 && root <= 127 ? root : s.rootKey;
            // Coarse tune is in semitones: coarse 1, fine -20 and correction 5 make 85 cents.
            v.tuneCents = gen(kCoarseTune, 0) * 100.0 + gen(kFineTune, 0) + s.correction;
            v.scaleTuning = gen(kScaleTuning, 100);
            v.attenuationCb = std::clamp(gen(kAttenuation, 0), 0, 1440);
            v.pan = std::clamp(gen(kPan, 0), -500, 500);
            v.delay = timecents(static_cast<std::int16_t>(gen(kDelayVol, -12000)));
            v.attack = timecents(static_cast<std::int16_t>(gen(kAttackVol, -12000)));
            v.hold = timecents(static_cast<std::int16_t>(gen(kHoldVol, -12000)));
            v.decay = timecents(static_cast<std::int16_t>(gen(kDecayVol, -12000)));
            v.release = timecents(static_cast<std::int16_t>(gen(kReleaseVol, -12000)));
            v.sustainCb = std::clamp(gen(kSustainVol, 0), 0, 1440);
            out.push_back(v);
        }
    }
}

}  // namespace qv::web
