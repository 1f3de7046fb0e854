/*
 * Ties file extensions to the kind of inspection they get, in one table that also serves the
 * lookup by name and the printed list. Both read the table on each call, so a new row shows up in
 * either without further change.
 */
#include "tools/commands/inspect_formats.h"

#include "world/file_ops.h"

namespace qv::tools {

const std::vector<InspectFormat>& inspectFormats() {
    // Built on the first call and kept until the program ends, which is why inspectFormatNamed can
    // hand out pointers into it.
    static const std::vector<InspectFormat> table = {
        {"zkp", InspectKind::Model}, {"mqo", InspectKind::Model}, {"lwo", InspectKind::Model},
        {"dxf", InspectKind::Model}, {"rok", InspectKind::Model}, {"mx", InspectKind::Model},
        {"x", InspectKind::Model},   {"zks", InspectKind::Script}, {"zki", InspectKind::Image},
        {"psd", InspectKind::Image}, {"bmp", InspectKind::Image}, {"png", InspectKind::Image},
        {"jpg", InspectKind::Image}, {"jpeg", InspectKind::Image}, {"tga", InspectKind::Image},
        {"dds", InspectKind::Image}, {"gif", InspectKind::Image}, {"ppm", InspectKind::Image},
        {"pgm", InspectKind::Image}, {"zkv", InspectKind::Movie}, {"zka", InspectKind::Animation},
        {"zkb", InspectKind::FlatModel}, {"wav", InspectKind::Sound}, {"mid", InspectKind::Music},
        {"midi", InspectKind::Music}, {"rmi", InspectKind::Music}, {"avi", InspectKind::Media},
        {"mpg", InspectKind::Media}, {"mpeg", InspectKind::Media}, {"wmv", InspectKind::Media},
        {"asf", InspectKind::Media}, {"mp4", InspectKind::Media}, {"mkv", InspectKind::Media},
        {"webm", InspectKind::Media}, {"mp3", InspectKind::Media}, {"ogg", InspectKind::Media},
        {"wma", InspectKind::Media}, {"mov", InspectKind::Media}, {"m1v", InspectKind::Media},
        {"ps", InspectKind::Media},
        {"asx", InspectKind::Playlist}, {"fx", InspectKind::Effect}, {"input", InspectKind::InputRecording},
    };
    return table;
}

// Ignores case and expects no leading dot, going by the names in the table; null means the name is
// unknown.
const InspectFormat* inspectFormatNamed(std::string_view name) {
    for (const InspectFormat& f : inspectFormats())
        if (equalsIgnoringCase(std::string(name), f.name)) return &f;
    return nullptr;
}

std::string inspectFormatList() {
    std::string out;
    // Indexed by the value of InspectKind, so the names must stand in the order of its
    // enumerators.
    const char* groupNames[] = {"models", "scripts", "images", "movies", "2D animations", "flat figures",
                                "sounds", "music", "media", "playlists", "effects", "input recordings"};
    constexpr int kKinds = static_cast<int>(InspectKind::InputRecording) + 1;
    // Catches a missing or surplus group name, but not two that are swapped. It also relies on
    // InputRecording staying the last enumerator.
    static_assert(sizeof groupNames / sizeof groupNames[0] == kKinds);
    for (int kind = 0; kind < kKinds; ++kind) {
        std::string group;
        // Goes through the whole table once per kind, so rows of a kind need not be adjacent. The
        // text runs "zkp, mqo, lwo, dxf, rok, mx, x (models); zks (scripts); ...".
        for (const InspectFormat& f : inspectFormats()) {
            if (static_cast<int>(f.kind) != kind) continue;
            if (!group.empty()) group += ", ";
            group += f.name;
        }
        if (!out.empty()) out += "; ";
        out += group + " (" + groupNames[kind] + ")";
    }
    return out;
}

}  // namespace qv::tools
