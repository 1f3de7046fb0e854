#pragma once
// Pieces of the JSON forms that store a file exactly (`inspect --raw`, `pack`): texts that are not clean
// Shift-JIS as hex, floats that are not finite as their bits, and reading fields back with a path to
// the field that is wrong.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace qv::tools {

std::string toHex(const std::string& bytes);
bool fromHex(const std::string& hex, std::string& out);

// Shift-JIS bytes as UTF-8 when they convert back to the same bytes; else {"hex": "..."}.
nlohmann::json storedTextToJson(const std::string& sjis);
// A finite float as a number; else {"bits": "7fc00000"}.
nlohmann::json storedFloatToJson(float f);

// Reads fields back; the first failure is kept in `error` as "where: why".
struct StoredJsonReader {
    std::string& error;
    bool fail(const std::string& where, const std::string& why);
    // An int32 field; absent leaves `out` unless required.
    bool integer(const nlohmann::json& j, const char* key, std::int32_t& out, const std::string& where,
                 bool required = false);
    // A whole number of the JSON value itself within [low, high].
    bool whole(const nlohmann::json& v, std::int64_t low, std::int64_t high, std::int64_t& out, const std::string& where);
    bool real(const nlohmann::json& v, float& out, const std::string& where);
    // A list of exactly n floats.
    bool reals(const nlohmann::json& v, float* out, std::size_t n, const std::string& where);
    // A text of Shift-JIS bytes given as UTF-8 or {"hex"}, at most `maxBytes` long.
    bool bytes(const nlohmann::json& v, std::string& out, const std::string& where, std::size_t maxBytes = 255);
    // "trailing": hex of the bytes after the layout.
    bool trailing(const nlohmann::json& j, std::string& out, const std::string& where);
};

}  // namespace qv::tools
