// Feeds arbitrary bytes to the X importer's whole road (reader, geometry, textures into the slot): it
// must never crash, and whatever it leaves in the slot must name only entries of its own pools.
#include <cstdint>
#include <string>

#include "assets/import/importers.h"
#include "fuzz/import_fuzz_check.h"
#include "platform/compress/zlib_compression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ImportHarness harness;
    qv::ZlibCompression compression;
    harness.engine.platform().compression = &compression;
    harness.checkRefusal(
        qv::importXBytes(harness.engine, 0, "fuzz.x", std::string(reinterpret_cast<const char*>(data), size)));
    harness.checkModel(0);
    return 0;
}
