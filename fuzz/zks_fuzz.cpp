// Program.ZKS reader: any bytes are refused or read; what is read round-trips through the text form
// exactly and runs for a few steps without touching anything outside its tables.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/engine.h"
#include "script/script_program.h"
#include "script/script_reader.h"
#include "script/script_store.h"
#include "script/zks_file.h"
#include "tools/writers/zks_assembler.h"
#include "tools/writers/zks_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qv::ZksFile file;
    if (!qv::parseZks(bytes, file).ok()) return 0;

    qv::ZksFile again;
    if (!qv::tools::assembleZks(qv::disassembleZks(file), again) || qv::tools::writeZks(again) != bytes) std::abort();

    qv::Engine engine{qv::Platform{}};
    qv::ScriptStore& store = qv::createStore(engine);
    store.loaders = {};  // nothing leaves the engine: no files, no folder changes
    qv::resetStore(engine);
    qv::loadProgramIntoStore(file, store);
    store.runtime.ended = false;
    qv::resetRuntime(engine);
    for (int step = 0; step < 4; ++step) qv::runStep(engine);
    return 0;
}
