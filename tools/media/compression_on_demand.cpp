#include "tools/media/compression_on_demand.h"

namespace qv::tools {

Result CompressionOnDemand::inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out) {
    if (!module_)
        module_ = openTypedModuleBesideTool<CodecTable>(kCodecModuleFileName, kCodecEntryName, kCodecModuleVersion);
    if (const auto* t = module_->table) return t->inflateMsZip(in, out);
    return Result::failure(FailureKind::Unsupported, "compressed file: " + module_->why);
}

}  // namespace qv::tools
