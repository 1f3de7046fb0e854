#pragma once
// What every importer of a foreign model format shares: the start of an import into a new
// full-capacity model, giving up with the new empty model left in the slot, appending to the pools
// within the full capacity, and number reading with the forgiving rules of C's atof and atoi.
#include <cstdint>
#include <string>
#include <string_view>

#include "world/model_slot.h"

namespace qv {
class EngineContext;

namespace import {


// Sets the full-capacity flag and puts a new model in the slot; null when the slot is past the table.
ModelSlot* startImport(EngineContext& engine, int slot);

// Puts a new empty model back in the slot after a failed import (named after the file when it had
// been opened), logs why and returns false.
bool failImport(EngineContext& engine, int slot, const std::string& path, bool opened, const char* why);

// Reads a model file and hands its bytes to the importer of its format; a file that cannot be opened
// fails the import.
using BytesImporter = bool (*)(EngineContext& engine, int slot, const std::string& path, std::string bytes);
bool importFile(EngineContext& engine, int slot, const std::string& path, BytesImporter importer);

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

// fgets over a text already in memory: each line holds at most maxChars characters including its
// line feed; the rest of a longer line comes as the next line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line, std::size_t maxChars);
    bool atEnd() const { return pos_ >= text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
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
