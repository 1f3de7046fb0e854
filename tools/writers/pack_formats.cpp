/*
 * Chooses the binary writer for a JSON document by its "format" entry and passes on the chosen
 * reader's error.
 */
#include "tools/writers/pack_formats.h"

#include "tools/json/anim2d_stored_json.h"
#include "tools/json/movie_json.h"
#include "tools/writers/zkv_writer.h"

namespace qv::tools {

bool packStoredJson(const nlohmann::json& j, std::string& bytes, std::string& error) {
    // A missing entry means "zkv"; value() throws on anything but an object, hence the is_object()
    // test.
    const nlohmann::json format = j.is_object() ? j.value("format", nlohmann::json("zkv")) : nlohmann::json("zkv");
    if (format == "zka") return zkaFromStoredJson(j, bytes, error);
    if (format == "zkb") return zkbFromStoredJson(j, bytes, error);
    if (format != "zkv") {
        error = "format: " + format.dump() + " is none of \"zkv\", \"zka\" and \"zkb\"";
        return false;
    }
    ZkvFile movie;
    if (!zkvFromJson(j, movie, error)) return false;
    bytes = writeZkv(movie);
    return true;
}

}  // namespace qv::tools
