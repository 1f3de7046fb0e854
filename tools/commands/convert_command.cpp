/*
 * Loads one model into slot 0 of an engine made just for this run and writes that slot out as a
 * ZKP file. Cheap checks come first: the arguments, the output's extension, then whether it can be
 * written. Status 2 means a wrong call, and 1 a failed output check, load or write.
 */
#include "tools/commands/convert_command.h"

#include <cstdio>

#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "world/file_ops.h"
#include "base/clock/clock.h"
#include "base/fs/path_resolver.h"
#include "platform/fs/safe_write.h"
#include "base/messages.h"
#include "tools/writers/zkp_writer.h"
#include "world/model_slot.h"

namespace qv::tools {

namespace {
constexpr std::int32_t kZkpVersion = 2006000;

int usage() {
    std::fprintf(stderr, "usage: quorvane-tool convert [--verbose] IN OUT.zkp\n"
                         "  IN: a model the runtime loads (zkp, mqo, lwo, dxf, rok, mx, x)\n");
    return 2;
}
}  // namespace

int runConvert(const Args& args, const ToolServices& services) {
    bool verbose = false;
    std::vector<std::string> paths;
    for (const std::string& a : args) {
        if (a == "--verbose") verbose = true;
        else if (a == "--help" || a == "-h") return usage();
        else paths.push_back(a);
    }
    // Unknown options were collected as paths, so "--fast in.mqo out.zkp" counts three and ends in
    // the usage text.
    if (paths.size() != 2) return usage();
    const std::string& in = paths[0];
    const std::string& out = paths[1];
    if (!equalsIgnoringCase(extensionOf(out), "zkp")) {
        std::fprintf(stderr, "quorvane-tool convert: the output must be a .zkp file: %s\n", out.c_str());
        return 2;
    }
    // The output is checked before the model is read: a convert never ends in an unwritable file.
    if (Result writable = checkOutputPath(out); !writable) {
        std::fprintf(stderr, "quorvane-tool convert: %s\n", writable.message.c_str());
        return 1;
    }
    // The platform keeps pointers to these objects, so they are declared before the engine and are
    // destroyed after it.
    FixedClock clock(16.667);
    StderrMessageSink messages;
    StderrLogSink log;
    Platform platform;
    // Attached first, so the clock, messages and log set below are the ones that stand.
    services.attachTo(platform);
    platform.clock = &clock;
    platform.messages = &messages;
    platform.log = verbose ? &log : nullptr;
    Engine engine(platform);
    const Result loaded = loadModelFile(engine, 0, commandLinePath(in));
    const ModelSlot* model = loaded ? modelAt(engine, 0) : nullptr;
    // Also covers a load that reports success but leaves the slot empty.
    if (!model) {
        if (loaded.ok())
            std::fprintf(stderr, "quorvane-tool convert: %s left model slot 0 empty\n", in.c_str());
        else
            std::fprintf(stderr, "quorvane-tool convert: cannot load %s\n", loaded.message.c_str());
        return 1;
    }
    // model points into the engine's slot, so the engine has to stay alive until the summary is
    // printed.
    if (Result written = writeZkpFile(*model, kZkpVersion, out); !written) {
        std::fprintf(stderr, "quorvane-tool convert: %s\n", written.message.c_str());
        return 1;
    }
    std::printf("%s: %d positions, %d faces, %d groups, %d textures -> %s\n", in.c_str(), model->positionCount,
                model->faceCount, model->groupCount, model->textureCount, out.c_str());
    return 0;
}

}  // namespace qv::tools
