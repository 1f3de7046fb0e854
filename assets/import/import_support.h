#pragma once
#include <cstdio>
// What every importer of a foreign model format shares: the one road of an import (a new full-capacity
// model, the format's fill, the shared steps after it, or the new empty model left for a refused file),
// appending to the pools within the full capacity, and number reading with the forgiving rules of C's
// atof and atoi.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "world/model_slot.h"

namespace qv {
class EngineContext;

namespace import {

// Sets the full-capacity flag and puts a new model in the slot; null when the slot is past the table.
ModelSlot* startImport(EngineContext& engine, int slot);

// One foreign format: how its bytes fill a new full-capacity model, and what follows the fill.
struct ImportFormat {
    using Fill = Result (*)(EngineContext& engine, int slot, ModelSlot& model, const std::string& path,
                            std::string_view bytes);
    // The same fill reading the open file as it goes (formats that can refuse a file before its end).
    using FillFromFile = Result (*)(EngineContext& engine, int slot, ModelSlot& model, const std::string& path,
                                    std::FILE* file);
    Fill fill;
    bool computeNormals;            // face and smooth normals from the pools; else the pools are only settled
    bool nameRefusedModel = true;   // a refused file that was opened leaves the new empty model named after it
    FillFromFile fillFromFile = nullptr;
};

// The six foreign formats.
extern const ImportFormat kMqoImport, kLwoImport, kDxfImport, kRokImport, kMxImport, kXImport;

// The one road of every import: a new full-capacity model in the slot, the format's fill, then the
// normals (or the settled pools) and a rebuild. A refused file leaves a new empty model in the slot
// and its reason in the log, without a message box.
Result runImport(EngineContext& engine, int slot, const std::string& path, std::string_view bytes,
                 const ImportFormat& format);
// The same over the named file; a file that cannot be opened is refused.
Result importFile(EngineContext& engine, int slot, const std::string& path, const ImportFormat& format);

// The refusals of the importers' readers: damage, a file cut short, a limit of the model gone beyond.
inline Result damaged(const char* why) { return Result::failure(FailureKind::BadFormat, why); }
inline Result cutShort(const char* why) { return Result::failure(FailureKind::Truncated, why); }
inline Result beyondLimit(const char* why) { return Result::failure(FailureKind::TooLarge, why); }

// Pool appends; false once the full capacity is reached. A new position is bound to the nearest bone
// after loading, as every position of a full-capacity model is.
bool appendPosition(ModelSlot& model, Vec3 p);
bool appendNormal(ModelSlot& model, Vec3 n);
bool appendColour(ModelSlot& model, Vec4 c);
bool appendUv(ModelSlot& model, Vec2 uv);
bool appendFace(ModelSlot& model, const Face& face);

// Makes the model's arrays agree with its counts before the shared geometry operations run.
void settlePools(ModelSlot& model);

// The leading decimal number of a text as atof reads it (spaces and tabs skipped, 0 when none).
double parseDecimal(std::string_view text);
// The leading integer as atoi reads it (0 when none; clamped to the int range).
int parseInteger(std::string_view text);

// Reads numbers one after another from a text, the way sscanf("%f %f ...") would: each read skips
// blanks, and once a read fails the remaining values are 0.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : text_(text) {}
    double decimal();
    int integer();

private:
    void skipBlanks();
    std::string_view text_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// fgets over a text already in memory, or over an open file read in pieces of 64 KiB (so a reader
// can refuse a file once a limit is passed, with memory bounded whatever the file's size): each line
// holds at most maxChars characters including its line feed; the rest of a longer line comes as the
// next line. A line stays valid until the next call.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    explicit LineReader(std::FILE* file) : file_(file) {}
    bool next(std::string_view& line, std::size_t maxChars);

private:
    bool readMore(std::size_t maxChars);
    std::string_view text_;
    std::size_t pos_ = 0;
    std::FILE* file_ = nullptr;
    std::vector<char> piece_;
};

}  // namespace import
}  // namespace qv

namespace qv::import {
// The shared steps after the pools are filled: face and smooth normals of the model.
void computeModelNormals(ModelSlot& model);
// Loads texture entry `index` of the model in `slot` as a device texture (sizes into the entry).
void loadEntryTexture(EngineContext& engine, int slot, int index);
// Loads a file into the texture cache through a picture slot's handle; gives the image size
// (32 x 32 when the image could not be loaded).
void loadPictureTexture(EngineContext& engine, int pictureSlot, const std::string& fileName, float& width, float& height);
}  // namespace qv::import
