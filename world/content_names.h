#pragma once
// The names content gives, looked up where the engine finds them (see base/fs/content_lookup.h), with
// one log line when a name was found elsewhere than as named and a notice when it is refused.
#include <string>

namespace qv {

class EngineContext;

// The name to read: the name itself when found as named (or nowhere, so the reader's own message says it
// cannot be opened), the Linux path where it was found otherwise, empty when it is refused.
std::string findContent(EngineContext& engine, const std::string& sjisName);

// A folder the user opened (a movie, a model, a dropped folder): content may read inside it.
void addOpenedFolder(EngineContext& engine, const std::string& linuxFolder);

// The folder of the movie file just read: the next names it gives are looked up there last.
void setNamingFile(EngineContext& engine, const std::string& linuxOrContentPath);

// Content dropped because it could not be read (a damaged image, sound or music file): said once per
// file as a notice, whatever the verbosity; the reader's reason follows the name.
void noticeDroppedContent(EngineContext& engine, const std::string& sjisName, const std::string& why);

}  // namespace qv
