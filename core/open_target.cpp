/*
 * Decides what a path opens from its file type, its format and whether it was dropped. Missing
 * paths, folders and special files are settled first, so the format is asked for only when the
 * path is a plain file. A plain file counts as refused until a format rule accepts it, and the
 * refusal text then says what it is and what would have been taken.
 */
#include "core/open_target.h"

#include <sys/stat.h>

#include "base/fs/path_resolver.h"
#include "base/text/printable.h"
#include "core/content_kind.h"

namespace qv {

namespace {

// Both texts end refusal messages and must be changed together with the format rules in
// openTargetOf.
constexpr const char kWhatTheRuntimeOpens[] =
    "quorvane opens ZKP models, ZKV movies, ZKA 2D animations, ZKS programs and data folders";
constexpr const char kWhatADropOpens[] =
    "a drop opens ZKV movies, MIDI and video files, and folders holding Movie.ZKV, Start.ZKA or Program.ZKS";

// Being listed here opens nothing; it only selects the refusal that suggests converting the file.
bool isModelFormat(const std::string& f) {
    return f == "mqo" || f == "lwo" || f == "dxf" || f == "rok" || f == "mx" || f == "x";
}

bool isMediaFormat(const std::string& f) {
    return f == "mid" || f == "rmi" || f == "avi" || f == "mpg" || f == "wmv" || f == "asx" || f == "asf" ||
           f == "mkv" || f == "mp4";
}

}  // namespace

bool holdsStartFile(const std::string& folder) {
    for (const char* name : {"Movie.ZKV", "Start.ZKA", "Program.ZKS"}) {
        // stat follows links, so a link to a plain file counts, while a folder named Movie.ZKV
        // does not.
        const std::string path = resolveContentPath(folder + "/" + name);
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    return false;
}

OpenTarget openTargetOf(const std::string& linuxPath, bool dropped) {
    OpenTarget target;
    struct stat st;
    // Any stat failure, not just an absent name, returns the default Missing with no reason text.
    if (linuxPath.empty() || ::stat(linuxPath.c_str(), &st) != 0) return target;
    if (S_ISDIR(st.st_mode)) {
        if (!dropped || holdsStartFile(linuxPath)) {
            target.kind = OpenKind::DataFolder;
            return target;
        }
        target.kind = OpenKind::Refused;
        target.why = "it is a folder without Movie.ZKV, Start.ZKA or Program.ZKS; " + std::string(kWhatADropOpens);
        return target;
    }
    target.kind = OpenKind::Refused;
    // Tested before the format is read, because opening a FIFO can block until something writes to
    // it.
    if (!S_ISREG(st.st_mode)) {
        target.why = std::string(S_ISFIFO(st.st_mode) ? "it is a FIFO" : "it is a device or not a plain file") + "; " +
                     (dropped ? kWhatADropOpens : kWhatTheRuntimeOpens);
        return target;
    }
    target.format = formatOfFile(linuxPath);
    const std::string& f = target.format;
    // Movies open either way. A dropped "zkp" matches no rule, stays Refused and gets the drop
    // text.
    if (f == "zkv") target.kind = OpenKind::Movie;
    else if (f == "zkp" && !dropped) target.kind = OpenKind::Model;
    else if (f == "zka" && !dropped) target.kind = OpenKind::Animation;
    else if (f == "zks" && !dropped) target.kind = OpenKind::Script;
    else if (isMediaFormat(f) && dropped) target.kind = OpenKind::Media;
    if (target.kind != OpenKind::Refused) return target;
    if (isModelFormat(f) && !dropped) {
        target.why = "it is " + describeFormat(f) + ": the runtime's command line takes ZKP models only; "
                     "quorvane-tool convert " + printableText(linuxPath) + " OUT.zkp makes one";
        return target;
    }
    target.why = "it is " + describeFormat(f) + "; " + (dropped ? kWhatADropOpens : kWhatTheRuntimeOpens);
    return target;
}

}  // namespace qv
