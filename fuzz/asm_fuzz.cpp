// Fuzz target for the assembler's text: any bytes assembled without a fault; a refusal says why, and
// a program it accepts is written as a Program.ZKS that the engine's reader takes back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script/zks_file.h"
#include "tools/writers/zks_assembler.h"
#include "tools/writers/zks_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::ZksFile file;
    const qv::Result assembled = qv::tools::assembleZks(std::string_view(reinterpret_cast<const char*>(data), size), file);
    if (!assembled) {
        if (assembled.message.empty()) std::abort();
        return 0;
    }
    qv::ZksFile back;
    if (!qv::parseZks(qv::tools::writeZks(file), back)) std::abort();
    return 0;
}
