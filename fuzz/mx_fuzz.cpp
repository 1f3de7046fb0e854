// Feeds arbitrary bytes to the MX importer: it must never crash, and whatever it leaves in the slot
// must name only entries of its own pools.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assets/import/importers.h"
#include "fuzz/import_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ImportHarness harness;
    harness.checkRefusal(qv::importMxBytes(harness.engine, 0, "fuzz.mx",
                                           std::string(reinterpret_cast<const char*>(data), size)));
    harness.checkModel(0);
    return 0;
}
