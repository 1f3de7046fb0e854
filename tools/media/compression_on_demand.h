#pragma once
// The small tool's MSZIP inflater: the codec module beside the executable, opened the first time a
// compressed file is read, so a command that reads none never loads zlib.
#include "base/compress/mszip.h"
#include "tools/media/codec_module_on_demand.h"

namespace qv::tools {

class CompressionOnDemand final : public Compression {
public:
    explicit CompressionOnDemand(CodecModuleOnDemand& module) : module_(module) {}
    Result inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out) override;

private:
    CodecModuleOnDemand& module_;
};

}  // namespace qv::tools
