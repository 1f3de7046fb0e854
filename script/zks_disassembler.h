#pragma once
// Program.ZKS fields as the assembler's text (docs/script.md): the whole file, or one function line by
// line with the instruction each line stands for (the inspector's listing).
#include <cstdint>
#include <string>
#include <vector>

#include "script/zks_file.h"

namespace qv {

std::string disassembleZks(const ZksFile& file);

struct ZksListingLine {
    std::int32_t instruction = -1;  // the instruction's index; -1 for the head, labels and "end"
    std::string text;
};
// Function `function` of the file as disassembleZks writes it; empty for a number the file lacks.
std::vector<ZksListingLine> disassembleFunction(const ZksFile& file, std::size_t function);
// The store's program as a file: the texts as the 256-byte fields hold them, a function slot the file
// did not hold as an empty function, the variables with their current values.
ZksFile fileOfStore(const ScriptStore& store);

}  // namespace qv
