/*
 * Splits one line in a single pass from left to right. The tokens are views into the line, so they
 * hold good just as long as the text behind it.
 */
#include "assets/import/mqo_tokens.h"

namespace qv::import {

void tokenizeMqoLine(std::string_view line, std::vector<std::string_view>& tokens) {
    tokens.clear();
    const std::size_t n = line.size();
    std::size_t pos = 0;
    for (;;) {
        while (pos < n && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= n || line[pos] == '\r' || line[pos] == '\n') return;
        if (line[pos] == '"') {
            const std::size_t start = ++pos;
            while (pos < n && line[pos] != '"' && line[pos] != '\r' && line[pos] != '\n') ++pos;
            // Pushed even when nothing stands between the quotes, so an empty name still takes its
            // place in the list.
            tokens.push_back(line.substr(start, pos - start));
            if (pos >= n || line[pos] != '"') return;  // ended with the line
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < n) {
            const char c = line[pos];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
            ++pos;
            if (c == '(') {
                // Blanks and quotes inside the parentheses stay in the token, so tex("my
                // wall.bmp") is one piece. Without a matching parenthesis the token runs to the
                // end of the text given.
                int depth = 1;
                while (pos < n && depth > 0) {
                    if (line[pos] == '(') ++depth;
                    else if (line[pos] == ')') --depth;
                    ++pos;
                }
            }
        }
        tokens.push_back(line.substr(start, pos - start));
    }
}

}  // namespace qv::import
