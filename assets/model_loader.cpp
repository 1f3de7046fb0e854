#include "assets/model_loader.h"

#include <cstdio>

#include "assets/bind_pose.h"
#include "assets/geometry_ops.h"
#include "assets/import/importers.h"
#include "assets/slot_operations.h"
#include "assets/zkp_reader.h"
#include "world/context.h"
#include "world/file_ops.h"
#include "platform/fs/path_resolver.h"
#include "platform/fs/sjis.h"


namespace qv {

bool loadModelByExtension(EngineContext& engine, int slot, const std::string& sjisFileName) {
    return loadModelAs(engine, slot, sjisFileName, extensionOf(sjisFileName));
}

bool loadModelAs(EngineContext& engine, int slot, const std::string& sjisFileName, const std::string& extension,
                 bool bindBones) {
    if (sjisFileName.empty()) {
        engine.showMessage("ファイル名が指定されていません。");
        return false;
    }
    std::FILE* file = openContentFile(sjisFileName);
    if (!file) {
        engine.showMessage(sjisToUtf8(sjisFileName) + " を開くことができませんでした。");
        releaseModel(engine, slot);
        return false;
    }
    unsigned char head[7] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // A file too short for its version reads as version 0.
    const std::int32_t version =
        got == sizeof head ? static_cast<std::int32_t>(head[3] | head[4] << 8 | head[5] << 16 |
                                                       static_cast<std::uint32_t>(head[6]) << 24)
                           : 0;

    bool read = false;
    if (equalsIgnoringCase(extension, "dxf")) {
        read = importDxf(engine, slot, sjisFileName);
    } else if (equalsIgnoringCase(extension, "lwo")) {
        read = importLwo(engine, slot, sjisFileName);
    } else if (equalsIgnoringCase(extension, "mqo")) {
        read = importMqo(engine, slot, sjisFileName);
    } else if (equalsIgnoringCase(extension, "mx")) {
        read = importMx(engine, slot, sjisFileName);
    } else if (equalsIgnoringCase(extension, "rok")) {
        read = importRok(engine, slot, sjisFileName);
    } else if (equalsIgnoringCase(extension, "x")) {
        read = importX(engine, slot, sjisFileName);
    } else if (equalsIgnoringCase(extension, "zkp")) {
        read = loadZkp(engine, slot, version, sjisFileName);
    }

    if (bindBones) {
        buildBindMatrices(engine);
        bindVerticesToBones(modelAt(engine, slot), runtimeAt(engine, slot));
    }
    engine.resetClock();
    return read;
}

}  // namespace qv
