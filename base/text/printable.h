#pragma once
// Text bound for a terminal or a log: names come from content and from the file system, and a control
// byte or an escape sequence in one must not move the cursor, recolour or retitle the user's terminal.
#include <string>
#include <string_view>

namespace qv {

// The text with every control character written as \xHH (C0 bytes, DEL, and the C1 range U+0080 to
// U+009F of UTF-8); line breaks and tabs stay when `keepLines`, as message texts hold them.
std::string printableText(std::string_view text, bool keepLines = true);

}  // namespace qv
