// Effect files in the Direct3D 9 syntax: compiling the five HLSL versions of our System and showcase
// effects (tests/data/hlsl) with no cache, a start that finds them all in the cache, and a frame of the
// demo through the effect path with the HLSL versions against the same frame with our own format's files.
// Counters: milliseconds per compile of the five, per cached start, per frame each way and their ratio.
#include <benchmark/benchmark.h>

#include "bench/support/session_frames.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gfx/effect_file.h"
#include "base/gfx/hlsl_effect.h"
#include "platform/gfx/glslang_translator.h"
#include "platform/system_services.h"
#include "tools/commands/render_session.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

const fs::path kHlsl = fs::path(QV_SOURCE_DIR) / "tests" / "data" / "hlsl";
constexpr const char* kFiles[] = {"Bone.fx", "HLSL_3D.fx", "HLSL_2D.fx", "Bump.fx", "BumpGround.fx"};

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool translateAll(const gfx::ShaderTranslator& translator, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        gfx::EffectFile out;
        if (!gfx::translateHlslEffect(texts[i], (kHlsl / kFiles[i]).string(), translator, out)) return false;
    }
    return true;
}

std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const char* f : kFiles) out.push_back(readText(kHlsl / f));
    return out;
}

void BM_CompileTheFiveEffects(benchmark::State& state) {
    const std::vector<std::string> all = texts();
    const gfx::GlslangTranslator translator("-");
    for (auto _ : state)
        if (!translateAll(translator, all)) state.SkipWithError("an effect does not compile");
}

void BM_CachedStartOfTheFiveEffects(benchmark::State& state) {
    const std::vector<std::string> all = texts();
    const fs::path cache = fs::temp_directory_path() / ("qv-bench-effects-" + std::to_string(::getpid()));
    {
        const gfx::GlslangTranslator fill(cache.string());
        if (!translateAll(fill, all)) return state.SkipWithError("an effect does not compile");
    }
    for (auto _ : state) {
        const gfx::GlslangTranslator translator(cache.string());  // a start: a translator of its own
        if (!translateAll(translator, all)) state.SkipWithError("an effect does not compile");
    }
    std::error_code ec;
    fs::remove_all(cache, ec);
}

std::string binFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string exe = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    return exe.substr(0, exe.rfind('/') + 1);
}

Result openDemo(tools::RenderSession& session, SystemServices& services, const std::string& data) {
    tools::RenderSessionOptions options;
    services.attachTo(options.services.backends);
    options.dataDir = data;
    options.effects = true;
    options.startFrame = 200;
    return session.open(options);
}


void BM_EffectPathFrameThroughHlslAgainstOwnFormat(benchmark::State& state) {
    const fs::path copy = fs::temp_directory_path() / ("qv-bench-hlsl-data-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::copy(binFolder() + "Data", copy, fs::copy_options::recursive, ec);
    for (const char* f : {"HLSL_2D.fx", "HLSL_3D.fx"})
        fs::copy_file(kHlsl / f, copy / "System" / f, fs::copy_options::overwrite_existing, ec);
    SystemServices ownServices, hlslServices;
    tools::RenderSession own, hlsl;
    Result opened;
    if (!(opened = openDemo(own, ownServices, binFolder() + "Data")) || !(opened = openDemo(hlsl, hlslServices, copy.string()))) {
        state.SkipWithError(("no headless OpenGL or no demo: " + opened.message).c_str());
        return;
    }
    qv::bench::framesAgainst(state, hlsl, own, "hlsl", "own", "hlsl_vs_own");
    fs::remove_all(copy, ec);
}

}  // namespace

BENCHMARK(BM_CompileTheFiveEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedStartOfTheFiveEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectPathFrameThroughHlslAgainstOwnFormat)->UseManualTime()->Unit(benchmark::kMillisecond);
