// The entry of the codec module: the table of what it offers.
#include "platform/compress/zlib_compression.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/image/png_decoder.h"
#include "tools/media/codec_module.h"

namespace {
const qv::tools::CodecTable kTable = {
    qv::tools::kCodecModuleVersion, qv::gfx::decodePng, qv::gfx::decodeJpeg, qv::inflateMsZip,
};
}  // namespace

extern "C" __attribute__((visibility("default"))) const qv::tools::CodecTable* quorvaneCodecModule() { return &kTable; }
