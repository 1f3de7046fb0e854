#pragma once
// Default names that records hold as content does: Shift-JIS bytes.
namespace qv::sjis {

inline constexpr const char kNewModelFile[] = "\x90\x56\x8B\x4B.ZKP";                      // 新規.ZKP
inline constexpr const char kNewFlatModelFile[] = "\x90\x56\x8B\x4B.ZKB";                  // 新規.ZKB
inline constexpr const char kGroupNameFormat[] = "\x83\x4F\x83\x8B\x81\x5B\x83\x76 %d";    // グループ %d
inline constexpr const char kMotionName[] = "\x83\x82\x81\x5B\x83\x56\x83\x87\x83\x93\x96\xBC";  // モーション名
inline constexpr const char kRootBoneName[] = "\x90\x65\x83\x7B\x81\x5B\x83\x93";          // 親ボーン
inline constexpr const char kBoneName[] = "\x83\x7B\x81\x5B\x83\x93";                      // ボーン
inline constexpr const char kMainFunctionName[] = "\x83\x81\x83\x43\x83\x93";              // メイン

}  // namespace qv::sjis
