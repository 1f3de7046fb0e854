#include "assets/model_loader.h"

#include <cstdio>

#include "assets/bind_pose.h"
#include "assets/geometry_ops.h"
#include "assets/import/import_support.h"
#include "assets/import/importers.h"
#include "assets/slot_operations.h"
#include "assets/zkp_reader.h"
#include "base/bytes/byte_reader.h"
#include "world/content_names.h"
#include "world/context.h"
#include "world/file_ops.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"


namespace qv {

Result loadModelFile(EngineContext& engine, int slot, const std::string& sjisFileName) {
    return loadModelFileAs(engine, slot, sjisFileName, extensionOf(sjisFileName));
}

Result loadModelFileAs(EngineContext& engine, int slot, const std::string& namedFile, const std::string& extension,
                       bool bindBones) {
    if (namedFile.empty()) {
        engine.showMessage("ファイル名が指定されていません。");
        return Result::failure(FailureKind::NotFound, "no file name given");
    }
    // Read where the name is found; its textures then resolve beside the file that was read.
    const std::string sjisFileName = findContent(engine, namedFile);
    std::FILE* file = sjisFileName.empty() ? nullptr : openContentFile(sjisFileName);
    if (!file) {
        engine.showMessage(sjisToUtf8(namedFile) + " を開くことができませんでした。");
        releaseModel(engine, slot);
        return Result::failure(FailureKind::NotFound, sjisToUtf8(namedFile) + ": the file cannot be opened");
    }
    unsigned char head[7] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // The version follows the 3-byte magic; a file too short for it reads as version 0.
    ByteReader in(head, got);
    in.skip(3);
    const std::int32_t version = in.i32();

    Result read;
    bool bound = false;  // by the ZKP loader, which binds a model it read while it decodes its faces
    if (const import::ImportFormat* format = importFormatFor(extension)) {
        read = import::importFile(engine, slot, sjisFileName, *format);
    } else if (equalsIgnoringCase(extension, "zkp")) {
        read = loadZkp(engine, slot, version, sjisFileName, bindBones);
        bound = bindBones && read.ok();
    } else {
        // Nothing is loaded and the slot keeps what it held.
        read = Result::failure(FailureKind::Unsupported, "no reader for the extension \"" + extension + "\"");
    }

    if (bindBones && !bound) {
        buildBindMatrices(engine);
        bindVerticesToBones(modelAt(engine, slot), runtimeAt(engine, slot));
    }
    engine.resetClock();
    if (!read) read.message = sjisToUtf8(sjisFileName) + ": " + read.message;
    return read;
}

}  // namespace qv
