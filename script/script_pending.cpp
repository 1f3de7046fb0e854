// Until the script VM lands: programs are reported and not run.
#include "core/engine.h"
#include "script/script_program.h"

namespace qv {
bool startScriptProgram(Engine& engine, const std::string& sjisPath) {
    engine.log("script programs are not built yet: %s", sjisPath.c_str());
    return false;
}
void runStep(Engine&) {}
}  // namespace qv
