// ZKP reader: every version's layout over arbitrary bytes; a file it accepts then goes through the
// normals, the bind matrices, automatic binding and one pose evaluation, as a loaded model does.
#include <cstdint>
#include <memory>

#include "anim/motion_evaluation.h"
#include "assets/geometry_ops.h"
#include "world/model_slot.h"
#include "assets/zkp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::int32_t version : {qv::kZkp2006, qv::kZkp2005, qv::kZkp2004}) {
        auto model = std::make_unique<qv::ModelSlot>();
        if (!qv::readZkp(data, size, version, *model).ok()) continue;
        auto runtime = std::make_unique<qv::ModelRuntime>();
        qv::computeNormals(model.get());
        qv::buildBindMatrices(*model, runtime->pose);
        qv::bindVerticesToBones(model.get(), runtime.get());
        model->currentFrame = size > 8 ? data[7] : 0;
        qv::evaluateModelPose(*model, runtime->pose);
    }
    return 0;
}
