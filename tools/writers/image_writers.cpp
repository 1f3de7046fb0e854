/*
 * Builds zki, PSD, BMP and TGA files in memory as byte strings. Each writer puts down a fixed
 * header and then the pixels, using the helpers for the byte order its format needs. The zki, BMP
 * and TGA writers take interleaved B G R A pixels, while writePsd() takes separate planes and can
 * compress each row through packRow().
 */
#include "tools/writers/image_writers.h"

namespace qv::tools {

namespace {
void le32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void be16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    s.push_back(static_cast<char>(v & 0xFF));
}
void be32(std::string& s, std::uint32_t v) {
    be16(s, v >> 16);
    be16(s, v & 0xFFFF);
}

// PackBits of one row: runs of 3 or more equal bytes repeat, everything else is copied literally.
std::string packRow(const std::uint8_t* row, int n) {
    std::string out;
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            // A repeat is stored as 257 minus its length, so runs of 3 to 128 give 254 down to
            // 129. The row 7 7 7 7 1 2 becomes FD 07 01 01 02.
            out.push_back(static_cast<char>(257 - run));
            out.push_back(static_cast<char>(row[i]));
            i += run;
            continue;
        }
        // Collects literal bytes until a run of three starts or 128 are gathered. The test above
        // has ruled out a run at the first byte, so at least one is taken and len - 1 cannot go
        // below 0.
        int start = i, len = 0;
        while (i < n && len < 128) {
            int ahead = 1;
            while (i + ahead < n && ahead < 3 && row[i + ahead] == row[i]) ++ahead;
            if (ahead >= 3) break;
            ++i;
            ++len;
        }
        out.push_back(static_cast<char>(len - 1));
        out.append(reinterpret_cast<const char*>(row + start), static_cast<std::size_t>(len));
    }
    return out;
}
}  // namespace

std::string writeZki(int width, int height, const std::vector<std::uint8_t>& bgra) {
    std::string s;
    le32(s, 0);
    le32(s, 0);
    le32(s, static_cast<std::uint32_t>(width));
    le32(s, static_cast<std::uint32_t>(height));
    // The pixels are appended as given, without comparing their number with width and height; the
    // caller has to pass width * height * 4 bytes.
    s.append(reinterpret_cast<const char*>(bgra.data()), bgra.size());
    return s;
}

std::string writePsd(int width, int height, const std::vector<std::vector<std::uint8_t>>& planes, bool runLength,
                     std::uint16_t depth, std::uint16_t colourMode) {
    std::string s = "8BPS";
    be16(s, 1);
    // Six reserved bytes that the PSD header requires to be zero.
    s.append(6, '\0');
    be16(s, static_cast<std::uint32_t>(planes.size()));
    be32(s, static_cast<std::uint32_t>(height));
    be32(s, static_cast<std::uint32_t>(width));
    be16(s, depth);
    be16(s, colourMode);
    be32(s, 0);  // colour mode data
    be32(s, 0);  // image resources
    be32(s, 0);  // layers and masks
    be16(s, runLength ? 1 : 0);
    // Every plane is written with exactly width x height samples (short ones padded with zeros).
    const std::size_t samples = static_cast<std::size_t>(width) * height;
    std::vector<std::vector<std::uint8_t>> sized(planes);
    // Longer planes are cut as well, so every plane fills exactly the room the header promises and
    // the row pointers below stay in range.
    for (auto& p : sized) p.resize(samples, 0);
    if (!runLength) {
        for (const auto& p : sized) s.append(reinterpret_cast<const char*>(p.data()), p.size());
        return s;
    }
    // PSD wants the byte counts of all rows of all planes before the first compressed row, so the
    // two are gathered separately and joined at the end.
    std::string table, data;
    for (const auto& p : sized) {
        for (int y = 0; y < height; ++y) {
            const std::string row = packRow(p.data() + static_cast<std::size_t>(y) * width, width);
            be16(table, static_cast<std::uint32_t>(row.size()));
            data += row;
        }
    }
    return s + table + data;
}

std::string writeBmp24(int width, int height, const std::vector<std::uint8_t>& bgra) {
    // Wrong dimensions or too few pixels give an empty string; surplus pixels are ignored.
    if (width <= 0 || height <= 0 || bgra.size() < static_cast<std::size_t>(width) * height * 4) return {};
    // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t pixels = static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(height);
    std::string s = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels. A 5 x 2 image has 32 bytes of pixels and a file size of 86.
    le32(s, 54 + pixels), le32(s, 0), le32(s, 54);
    le32(s, 40), le32(s, static_cast<std::uint32_t>(width)), le32(s, static_cast<std::uint32_t>(height));
    s.push_back(1), s.push_back(0), s.push_back(24), s.push_back(0);  // one plane, 24 bits
    le32(s, 0), le32(s, pixels), le32(s, 2835), le32(s, 2835), le32(s, 0), le32(s, 0);
    // A positive height in the header means bottom row first, hence the downward loop.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = &bgra[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x) s.append(reinterpret_cast<const char*>(row + x * 4), 3);
        s.append(static_cast<std::size_t>(rowBytes - width * 3), '\0');
    }
    return s;
}

std::string writeTga24(int width, int height, const std::vector<std::uint8_t>& bgra) {
    // The TGA header has 16 bits for each dimension, so anything above 65535 is refused.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        bgra.size() < static_cast<std::size_t>(width) * height * 4)
        return {};
    std::string s(18, '\0');
    s[2] = 2;  // uncompressed true colour
    // Low byte first: width 300 is stored as 2C 01.
    s[12] = static_cast<char>(width & 0xFF), s[13] = static_cast<char>(width >> 8);
    s[14] = static_cast<char>(height & 0xFF), s[15] = static_cast<char>(height >> 8);
    s[16] = 24;
    s[17] = 0x20;  // top row first
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    // TGA rows have no padding, so the pixels can be copied in one run, leaving out every fourth
    // byte.
    for (std::size_t i = 0; i < bytes; i += 4) s.append(reinterpret_cast<const char*>(&bgra[i]), 3);
    return s;
}

}  // namespace qv::tools
