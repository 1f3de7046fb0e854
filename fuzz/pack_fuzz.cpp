// Fuzz target for the JSON that pack reads: any bytes parsed and packed without a fault, and a
// refusal says why.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/writers/pack_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    std::string bytes;
    const qv::Result packed = qv::tools::packStoredJson(j, bytes);
    if (!packed && packed.message.empty()) std::abort();
    return 0;
}
