#include "tools/manual/man_page.h"

#include <sstream>

namespace qv::tools {

namespace {

struct Item {
    std::string tag;
    std::string text;
};

// One block of a help text: prose, or a run of tagged items.
struct Block {
    bool items = false;
    std::string prose;
    std::vector<Item> list;
};

struct ParsedHelp {
    std::vector<std::string> synopsis;
    std::vector<Block> description;  // before the first item
    std::vector<Block> options;
    std::vector<Block> commands;     // after "commands:"
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t indentOf(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A value's name after an option: FILE, MS, FILE.zkv, [--no-bloom].
bool isValueName(const std::string& word) {
    if (word.empty() || !((word[0] >= 'A' && word[0] <= 'Z') || word[0] == '[')) return false;
    for (char c : word) {
        if (c == '.') break;
        if (c >= 'a' && c <= 'z') return false;
    }
    return true;
}

// "  --data DIR          text": the tag ends at the first run of two blanks or, where a long tag
// leaves one blank, after the option and the value names that follow it.
Item itemOf(const std::string& line) {
    const std::string body = line.substr(indentOf(line));
    const std::size_t gap = body.find("  ");
    if (gap != std::string::npos) return {body.substr(0, gap), trimmed(body.substr(gap))};
    if (body[0] != '-') return {body, {}};
    std::size_t end = body.find(' ');
    while (end != std::string::npos) {
        const std::size_t next = body.find(' ', end + 1);
        if (!isValueName(body.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1))) break;
        end = next;
    }
    if (end == std::string::npos) return {body, {}};
    return {body.substr(0, end), trimmed(body.substr(end))};
}

void addProse(std::vector<Block>& blocks, const std::string& text) {
    if (blocks.empty() || blocks.back().items) blocks.push_back({});
    std::string& prose = blocks.back().prose;
    prose += (prose.empty() ? "" : " ") + trimmed(text);
}

void addItem(std::vector<Block>& blocks, Item item) {
    if (blocks.empty() || !blocks.back().items) blocks.push_back({true, {}, {}});
    blocks.back().list.push_back(std::move(item));
}

void addContinuation(std::vector<Block>& blocks, const std::string& text) {
    if (blocks.empty() || !blocks.back().items) return addProse(blocks, text);
    std::string& last = blocks.back().list.back().text;
    last += (last.empty() ? "" : " ") + trimmed(text);
}

ParsedHelp parseHelp(const std::string& help) {
    ParsedHelp parsed;
    bool inSynopsis = true, inCommands = false, seenItem = false;
    std::size_t itemIndent = 0;
    for (const std::string& line : linesOf(help)) {
        if (trimmed(line).empty()) {
            inSynopsis = false;
            continue;
        }
        if (inSynopsis && line.rfind("usage: ", 0) == 0) {
            parsed.synopsis.push_back(trimmed(line.substr(7)));
            continue;
        }
        if (inSynopsis && !parsed.synopsis.empty() && indentOf(line) >= 6) {
            parsed.synopsis.push_back(trimmed(line));
            continue;
        }
        inSynopsis = false;
        if (trimmed(line) == "commands:") {
            inCommands = true;
            continue;
        }
        std::vector<Block>& items = inCommands ? parsed.commands : parsed.options;
        const std::size_t indent = indentOf(line);
        if (indent == 0) {
            addProse(seenItem ? items : parsed.description, line);
        } else if (seenItem && indent > itemIndent) {
            addContinuation(items, line);
        } else {
            addItem(items, itemOf(line));
            seenItem = true;
            itemIndent = indent;
        }
    }
    return parsed;
}

// A tag's words: options in bold, their values in italics.
std::string tagText(const std::string& tag) {
    std::string out;
    std::istringstream words(tag);
    for (std::string word; words >> word;) {
        if (!out.empty()) out += ' ';
        const bool option = word[0] == '-' || word[0] == '[' || word[0] == '|';
        out += (option ? "\\fB" : "\\fI") + roffEscaped(word) + "\\fR";
    }
    return out;
}

void writeBlocks(std::ostringstream& out, const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        if (!block.items) {
            out << ".PP\n" << roffEscaped(block.prose) << "\n";
            continue;
        }
        for (const Item& item : block.list) {
            out << ".TP\n" << tagText(item.tag) << "\n";
            out << (item.text.empty() ? std::string("\\&") : roffEscaped(item.text)) << "\n";
        }
    }
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

std::string roffEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::vector<std::string> commandNamesOf(const std::string& help) {
    std::vector<std::string> names;
    for (const Block& block : parseHelp(help).commands)
        for (const Item& item : block.list) names.push_back(item.tag);
    return names;
}

std::string manPageText(const ManPage& page) {
    const ParsedHelp help = parseHelp(page.help);
    std::ostringstream out;
    out << ".TH " << upper(page.name) << " 1 \"\" \"" << page.name << " " << page.version << "\" \"User Commands\"\n";
    out << ".SH NAME\n" << roffEscaped(page.name) << " \\- " << roffEscaped(page.summary) << "\n";
    out << ".SH SYNOPSIS\n";
    for (std::size_t i = 0; i < help.synopsis.size(); ++i)
        out << (i ? ".br\n" : "") << roffEscaped(help.synopsis[i]) << "\n";
    if (!help.description.empty()) {
        out << ".SH DESCRIPTION\n";
        writeBlocks(out, help.description);
    }
    if (!help.options.empty()) {
        out << ".SH OPTIONS\n";
        writeBlocks(out, help.options);
    }
    if (!help.commands.empty()) {
        out << ".SH COMMANDS\n";
        writeBlocks(out, help.commands);
        for (const auto& [name, text] : page.commandHelps) {
            const ParsedHelp command = parseHelp(text);
            out << ".SS " << roffEscaped(name) << "\n";
            for (const std::string& line : command.synopsis) out << ".PP\n\\fB" << roffEscaped(line) << "\\fR\n";
            writeBlocks(out, command.description);
            writeBlocks(out, command.options);
        }
    }
    for (const ManSection& section : page.sections) {
        out << ".SH " << upper(section.title) << "\n";
        const ParsedHelp body = parseHelp("\n" + section.text);
        writeBlocks(out, body.description);
        writeBlocks(out, body.options);
    }
    return out.str();
}

}  // namespace qv::tools
