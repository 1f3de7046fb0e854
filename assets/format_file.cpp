#include "assets/format_file.h"

#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "world/context.h"

namespace qv {

void showWithFileName(EngineContext& engine, const std::string& lead, const std::string& sjisPath,
                      const std::string& tail) {
    engine.showMessage(lead + sjisToUtf8(sjisPath) + tail);
}

void showVersionTooOld(EngineContext& engine, const char* fullWidthFormat, const std::string& sjisPath) {
    showWithFileName(engine, std::string(fullWidthFormat) + "形式のバージョンが古いので\n読み込むことができません。\n\n",
                     sjisPath);
}

void showVersionTooNew(EngineContext& engine, const char* fullWidthFormat, const std::string& sjisPath) {
    showWithFileName(engine,
                     std::string(fullWidthFormat) +
                         "形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n",
                     sjisPath);
}

bool readFormatFile(EngineContext& engine, const std::string& sjisFileName, const char* fullWidthFormat,
                    HeaderReader readHeader, std::string& bytes, std::int32_t& version) {
    if (sjisFileName.empty()) {
        engine.showMessage("ファイル名が指定されていません。");
        return false;
    }
    if (!readContentFile(sjisFileName, bytes)) {
        showWithFileName(engine, "", sjisFileName, " を開くことができませんでした。");
        return false;
    }
    version = 0;
    if (!readHeader(bytes.data(), bytes.size(), version)) {
        showWithFileName(engine, "", sjisFileName, std::string(" は、") + fullWidthFormat + "形式ではありません。");
        return false;
    }
    return true;
}

}  // namespace qv
