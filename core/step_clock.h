#pragma once
// The fixed-step clock's constants: steps earned per elapsed millisecond and the most steps banked.
namespace qv {
inline constexpr float kStepsPerMs = 0.06f;
inline constexpr float kMaxBankedSteps = 5.0f;
}  // namespace qv
