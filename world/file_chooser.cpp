/*
 * Asks the platform's chooser for a file of one extension and turns the answer into a bare name.
 * After a choice, chooseFile moves the working folder, remembers it for the next dialog and opens
 * it to content. A cancelled dialog returns before any of these steps, so the state and the
 * working folder stay as they were.
 */
#include "world/file_chooser.h"

#include "world/content_names.h"
#include "world/context.h"
#include "world/engine_state.h"
#include "world/file_ops.h"

namespace qv {

std::string chooserFilterText(const std::string& extension) { return extension + " Files (*." + extension + ")"; }

std::string chooserPattern(const std::string& extension) { return "*." + extension; }

bool chooserFilterAccepts(const std::string& extension, const std::string& fileName) {
    return equalsIgnoringCase(extensionOf(fileName), extension);
}

std::string chooseFile(EngineContext& engine, const std::string& extension, const std::string& utf8Title) {
    EngineState& st = engine.state();
    FileChooser* chooser = engine.platform().chooser;
    if (!chooser) {
        engine.notice("no file dialog without a window: %s is cancelled", utf8Title.c_str());
        return {};
    }
    FileChoice request;
    request.title = utf8Title;
    request.extension = extension;
    request.filterText = chooserFilterText(extension);
    request.pattern = chooserPattern(extension);
    // Captured by value, so the test carries its own copy of the extension wherever the request
    // goes.
    request.accepts = [extension](const std::string& name) { return chooserFilterAccepts(extension, name); };
    request.startFolder = st.lastDialogFolder.empty() ? st.dataFolder : st.lastDialogFolder;
    const std::string path = chooser->choose(request);
    if (path.empty()) return {};
    // The dialog leaves the working folder in the chosen file's folder, so its items resolve there.
    const std::string folder = folderOf(path);
    changeFolder(folder);
    st.lastDialogFolder = folder;
    addOpenedFolder(engine, folder);
    // For "/m/a.ZKV" this is "a.ZKV", which resolves only while the working folder is still "/m".
    return fileNameOf(path);
}

}  // namespace qv
