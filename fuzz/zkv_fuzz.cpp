// ZKV reader: any bytes are refused or read; what is read is written back to the same bytes directly and
// through the tool's raw JSON form, and plays without touching anything outside its tables.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/engine.h"
#include "movie/movie_player.h"
#include "movie/zkv_file.h"
#include "tools/json/movie_json.h"
#include "tools/writers/zkv_writer.h"
#include "world/engine_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qv::ZkvFile file;
    const qv::Result read = qv::readZkv(bytes.data(), bytes.size(), file);
    if (read.ok()) {
        if (qv::tools::writeZkv(file) != bytes) std::abort();
        qv::ZkvFile again;
        const auto json = nlohmann::json::parse(qv::tools::zkvToJson(file, true).dump());
        if (!qv::tools::zkvFromJson(json, again).ok() || qv::tools::writeZkv(again) != bytes) std::abort();
        // Played without files: no item, sound, music or next movie names anything on the disk.
        for (qv::ZkvItemRecord& item : file.items) item.fileName = qv::ZkvText();
        for (qv::ZkvSoundEntry& sound : file.sounds) sound.file = qv::ZkvText();
        file.musicFile = file.nextMovie = qv::ZkvText();
    } else if (read.message.empty()) {
        std::abort();  // every refusal says why
    }
    qv::Engine engine{qv::Platform{}};
    qv::newMovie(engine);
    if (const qv::Result started = qv::startMovie(engine, "fuzz.zkv", read.ok() ? qv::tools::writeZkv(file) : bytes);
        !started && started.message.empty())
        std::abort();
    engine.state().movieRepeat = true;
    const int frames = engine.state().movie.endFrame + 3;
    for (int f = 0; f < frames && f < 400; ++f) qv::advanceMovie(engine);
    qv::seekMovie(engine, 7);
    qv::advanceMovie(engine);
    return 0;
}
