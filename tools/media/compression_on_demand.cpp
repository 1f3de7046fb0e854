#include "tools/media/compression_on_demand.h"

namespace qv::tools {

Result CompressionOnDemand::inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out) {
    const TypedModule<CodecTable>& codecs = module_.get();
    if (const auto* t = codecs.table) return t->inflateMsZip(in, out);
    return Result::failure(FailureKind::Unsupported, "compressed file: " + codecs.why);
}

}  // namespace qv::tools
