#pragma once
// The text form of script programs shared by the assembler and the disassembler: mnemonics, the
// operand slots each shows, and how numbers, names and texts are written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/zks_file.h"

namespace qv::zks {

// How a literal in a slot may be written besides a plain number.
enum class SlotKind {
    Plain,
    VarIndex,  // @name: the number of a variable
    Function,  // @name: the number of a function
    Label,     // a label of the current function: the index of the instruction it stands before
    Selector,  // + - * / % for 1..5
    Compare,   // == > < for 0..2
};

struct SlotForm {
    int slot;
    SlotKind kind;
};

struct OpcodeForm {
    std::int32_t opcode;
    const char* mnemonic;
    std::vector<SlotForm> slots;  // the positional operands, in the order they are written
    int presetSlot = -1;          // a slot the mnemonic itself sets (call: slot 2 = 1)
    float presetValue = 0;
};

const std::vector<OpcodeForm>& opcodeForms();
const OpcodeForm* formByMnemonic(std::string_view mnemonic);
// The form the disassembler writes for an instruction; null for opcodes without a mnemonic.
const OpcodeForm* formOf(const ZksInstruction& in);

// Reals: shortest decimal that reads back to the same bits; NaNs as nan:XXXXXXXX (their bits).
std::string formatFloat(float value);
bool parseFloat(std::string_view text, float& value);
bool parseInt(std::string_view text, std::int32_t& value);
bool sameBits(float a, float b);

// A counted text as a literal: "..." (UTF-8, with escapes) or empty(N) for a stored length N <= 0 other than 0.
std::string textLiteral(const ZksText& text);
// Reads a literal written by textLiteral; a malformed one is refused with the reason.
Result parseTextLiteral(std::string_view literal, ZksText& text);
// A name: a bare identifier when it reads back exactly, else a text literal.
std::string nameForm(const ZksText& name);
// The UTF-8 spelling of a name when it can be written bare; empty otherwise.
std::string bareName(const ZksText& name);
bool isIdentifier(std::string_view utf8);

}  // namespace qv::zks
