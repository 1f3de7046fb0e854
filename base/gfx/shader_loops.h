#pragma once
// Effect programs are data from anyone: a loop must end and storage must stay small. The rule is GLSL
// ES 1.00's (appendix A): `for` only, one loop index of int or float with a constant start, compared
// with a constant bound and stepped by a constant, and never written in the body; no `while`, no `do`.
// Arrays declared in the code are capped too.
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::gfx {

constexpr unsigned kMaxShaderArrayElements = 1024;
// Loops are unrolled for the device: one loop may run this many times at most.
constexpr unsigned kMaxShaderLoopIterations = 256;

// Unsupported with "<where>(<line>): <why>" (lines counted in `code`), else success.
// `loops` false: only the arrays (code whose loops were proven to end another way).
Result checkShaderBounds(std::string_view code, std::string_view where, bool loops = true);

}  // namespace qv::gfx
