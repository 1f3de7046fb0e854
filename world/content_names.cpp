/*
 * Turns a name given by content into one the engine can read, searching the folders kept in the
 * state's contentPlaces. addOpenedFolder and setNamingFile fill those places, so they have to run
 * before the lookups that depend on them. Refusals and dropped files reach the user as notices.
 */
#include "world/content_names.h"

#include <filesystem>

#include "base/fs/path_resolver.h"
#include "base/text/printable.h"
#include "base/text/sjis.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "world/file_ops.h"

namespace qv {

namespace {

// A name that is already valid UTF-8, as a Linux path can be, stays as it is; converting it as
// Shift-JIS would garble it.
std::string shown(const std::string& sjisName) {
    return printableText(isValidUtf8(sjisName) ? sjisName : sjisToUtf8(sjisName), false);
}

}  // namespace

std::string findContent(EngineContext& engine, const std::string& sjisName) {
    EngineState& st = engine.state();
    ContentPlaces& places = st.contentPlaces;
    // Copied again at each lookup, so a changed data folder takes effect at once.
    places.dataFolder = st.dataFolder;
    const ContentFound found = lookUpContent(sjisName, places);
    switch (found.where) {
        case ContentWhere::AsNamed:
        case ContentWhere::Missing: return sjisName;
        case ContentWhere::Refused:
            engine.notice("%s is refused: it names a file outside the content's folders, and the data folder "
                          "holds no file of its name", shown(sjisName).c_str());
            return {};
        default:
            engine.log("%s found in %s as %s", shown(sjisName).c_str(), contentWhereText(found.where),
                       printableText(found.path, false).c_str());
            return found.path;
    }
}

void noticeDroppedContent(EngineContext& engine, const std::string& sjisName, const std::string& why) {
    // Names are compared byte for byte, so two spellings of one file each get a notice.
    if (!engine.state().droppedContentSaid.insert(sjisName).second) return;
    // A reason that begins with the file's name (the image loader's) does not name it twice.
    const std::string name = shown(sjisName);
    const std::string reason = printableText(why, false);
    // For "a.bmp" this compares 7 characters, the name plus ": "; a shorter reason simply compares
    // unequal.
    if (reason.compare(0, name.size() + 2, name + ": ") == 0)
        engine.notice("left out: %s", reason.c_str());
    else
        engine.notice("%s is left out: %s", name.c_str(), reason.c_str());
}

void addOpenedFolder(EngineContext& engine, const std::string& linuxFolder) {
    addContentRoot(engine.state().contentPlaces.roots, linuxFolder);
}

void setNamingFile(EngineContext& engine, const std::string& path) {
    std::error_code ec;
    // Made absolute now, because a relative folder would change its meaning at the next change of
    // working folder.
    const std::filesystem::path absolute = std::filesystem::absolute(resolveContentPath(path), ec);
    engine.state().contentPlaces.namingFolder = ec ? std::string() : folderOf(absolute.lexically_normal().string());
}

}  // namespace qv
