#include "assets/model_loader.h"

#include <cstdio>

#include "assets/bind_pose.h"
#include "assets/geometry_ops.h"
#include "assets/import/importers.h"
#include "assets/slot_operations.h"
#include "assets/zkp_reader.h"
#include "platform/bytes/byte_reader.h"
#include "world/context.h"
#include "world/file_ops.h"
#include "platform/fs/path_resolver.h"
#include "platform/fs/sjis.h"


namespace qv {

bool loadModelByExtension(EngineContext& engine, int slot, const std::string& sjisFileName) {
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
    // The version follows the 3-byte magic; a file too short for it reads as version 0.
    ByteReader in(head, got);
    in.skip(3);
    const std::int32_t version = in.i32();

    const std::string extension = extensionOf(sjisFileName);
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

    buildBindMatrices(engine);
    bindVerticesToBones(modelAt(engine, slot), runtimeAt(engine, slot));
    engine.resetClock();
    return read;
}

}  // namespace qv
