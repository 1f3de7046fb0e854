#pragma once
// PNG files of RGBA rows, top row first: screenshots, and reference pictures in tests.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::gfx {

// Written safely (the old file stays whole when the write fails); the failure carries the system's reason.
Result writePng(const std::string& path, std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);
// The PNG file's bytes, for a writer that puts them in place safely.
bool encodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba, std::string& png);
bool readPng(const std::string& path, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba);

}  // namespace qv::gfx
