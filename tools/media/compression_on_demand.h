#pragma once
// The small tool's MSZIP inflater: the codec module beside the executable, opened the first time a
// compressed file is read, so a command that reads none never loads zlib.
#include <optional>

#include "tools/media/codec_module.h"
#include "tools/media/module_beside_tool.h"

namespace qv::tools {

class CompressionOnDemand final : public Compression {
public:
    Result inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out) override;

private:
    std::optional<TypedModule<CodecTable>> module_;
};

}  // namespace qv::tools
