#pragma once
// The codec module beside the executable, opened the first time one of its decoders is asked for and
// shared by the small tool's image codecs and its inflater, so a run opens it (and tells why it cannot)
// once.
#include <optional>

#include "tools/media/codec_module.h"
#include "tools/media/module_beside_tool.h"

namespace qv::tools {

class CodecModuleOnDemand {
public:
    const TypedModule<CodecTable>& get() {
        if (!module_)
            module_ = openTypedModuleBesideTool<CodecTable>(kCodecModuleFileName, kCodecEntryName, kCodecModuleVersion);
        return *module_;
    }

private:
    std::optional<TypedModule<CodecTable>> module_;
};

}  // namespace qv::tools
