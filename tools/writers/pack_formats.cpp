#include "tools/writers/pack_formats.h"

#include "tools/json/anim2d_stored_json.h"
#include "tools/json/movie_json.h"
#include "tools/writers/zkv_writer.h"

namespace qv::tools {

Result packStoredJson(const nlohmann::json& j, std::string& bytes) {
    const nlohmann::json format = j.is_object() ? j.value("format", nlohmann::json("zkv")) : nlohmann::json("zkv");
    if (format == "zka") return zkaFromStoredJson(j, bytes);
    if (format == "zkb") return zkbFromStoredJson(j, bytes);
    if (format != "zkv")
        return Result::failure(FailureKind::Unsupported,
                               "format: " + format.dump() + " is none of \"zkv\", \"zka\" and \"zkb\"");
    ZkvFile movie;
    if (Result read = zkvFromJson(j, movie); !read) return read;
    bytes = writeZkv(movie);
    return Result::success();
}

}  // namespace qv::tools
