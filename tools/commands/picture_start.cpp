#include "tools/commands/picture_start.h"

#include <algorithm>
#include <memory>

#include "assets/texture_cache.h"
#include "base/text/sjis.h"
#include "core/engine.h"
#include "world/engine_state.h"

namespace qv::tools {

Result showPicture(Engine& engine, const std::string& sjisFileName) {
    EngineState& st = engine.state();
    if (loadIntoCache(engine, st.pictureSlots[0], sjisFileName) < 0)
        return Result::failure(FailureKind::BadFormat, sjisToUtf8(sjisFileName) + ": the picture could not be loaded");
    float width = 0, height = 0;
    cacheImageSize(engine, st.pictureSlots[0], width, height);
    if (width <= 0 || height <= 0)
        return Result::failure(FailureKind::BadFormat, sjisToUtf8(sjisFileName) + ": the picture has no size");
    // One key, in force from frame 0: the centre, unturned, at a scale that fits the design space.
    auto item = std::make_unique<MovieItem>();
    item->kind = MoviePicture;
    item->fileName = Text256(sjisFileName);
    item->keyCount = 1;
    MovieKey& key = item->keys[0];
    key.visible = 1;
    key.position[0] = 320.0f, key.position[1] = 240.0f;
    const float fit = std::min({1.0f, 640.0f / width, 480.0f / height});
    key.scale[0] = key.scale[1] = key.scale[2] = fit;
    for (float& c : key.colour) c = 255.0f;
    st.movieItems[0] = std::move(item);
    st.movie.itemCount = 1;
    // Pictures are drawn while a movie plays; one of no frames stands at frame 0 and never ends.
    st.movie.currentFrame = 0;
    st.movie.endFrame = 0;
    st.movieState = MoviePlaying;
    return Result::success();
}

}  // namespace qv::tools
