/*
 * Turns a file name into bytes and a version number, stopping at the first step that fails. Each
 * refusal both shows a message and returns a failed Result, so a caller need not report it again.
 * Reading does not test the version's range: that is left to checkFormatVersion, which takes the
 * number readFormatFile filled in.
 */
#include "assets/format_file.h"

#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "world/content_names.h"
#include "world/context.h"

namespace qv {

void showWithFileName(EngineContext& engine, const std::string& lead, const std::string& sjisPath,
                      const std::string& tail) {
    // Only the name is converted; lead and tail are joined as they are, so they must already be
    // UTF-8.
    engine.showMessage(lead + sjisToUtf8(sjisPath) + tail);
}

Result checkFormatVersion(EngineContext& engine, const char* fullWidthFormat, const std::string& sjisPath,
                          std::int32_t version, std::int32_t oldest, std::int32_t newest) {
    // Both bounds are inclusive: with oldest 2 and newest 4, versions 2 to 4 pass, 1 is too old
    // and 5 too new.
    if (version < oldest) {
        showWithFileName(engine, std::string(fullWidthFormat) + "形式のバージョンが古いので\n読み込むことができません。\n\n",
                         sjisPath);
        return Result::failure(FailureKind::TooOld,
                               "version " + std::to_string(version) + " is older than " + std::to_string(oldest));
    }
    if (version > newest) {
        showWithFileName(engine,
                         std::string(fullWidthFormat) +
                             "形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n",
                         sjisPath);
        return Result::failure(FailureKind::TooNew,
                               "version " + std::to_string(version) + " is newer than " + std::to_string(newest));
    }
    return Result::success();
}

Result readFormatFile(EngineContext& engine, const std::string& sjisFileName, const char* fullWidthFormat,
                      HeaderReader readHeader, std::string& bytes, std::int32_t& version) {
    if (sjisFileName.empty()) {
        engine.showMessage("ファイル名が指定されていません。");
        return Result::failure(FailureKind::NotFound, "no file name is given");
    }
    if (const std::string path = findContent(engine, sjisFileName);
        path.empty() || !readContentFile(path, bytes, input_limits::kAnimation)) {
        // A path that was found but not read is checked again for the precise reason, which goes
        // to notice(); the message box stays general.
        if (!path.empty())
            if (Result why = checkContentFile(path, input_limits::kAnimation); !why) engine.notice("%s", why.message.c_str());
        showWithFileName(engine, "", sjisFileName, " を開くことができませんでした。");
        return Result::failure(FailureKind::NotFound, "the file cannot be opened");
    }
    // Gives the caller a defined version even if readHeader fails without setting one.
    version = 0;
    if (Result header = readHeader(bytes.data(), bytes.size(), version); !header) {
        showWithFileName(engine, "", sjisFileName, std::string(" は、") + fullWidthFormat + "形式ではありません。");
        return header;
    }
    return Result::success();
}

}  // namespace qv
