#pragma once
// The file names given to options, fixed before a run starts: the runtime and export change into the
// data folder, so a relative output name would be written somewhere else than the user meant. One
// option given twice, an empty output name, and an output that names an input of the same run (or
// another output) are refused before anything is read or written.
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace qv {

// An output option's value made absolute from where the program was started; BadFormat for ''.
Result absoluteOutputPath(const std::string& option, const std::string& value, std::string& path);

// The first option (an argument beginning with '-' and a letter or a second '-') given twice, or empty.
// `values` lists the options that take a value: their values are skipped.
std::string repeatedOption(const std::vector<std::string>& args, const std::vector<std::string>& values);

// A named path of a run: the option (or "input") and the path.
using NamedPath = std::pair<std::string, std::string>;
// BadFormat when an output is the same file as an input or another output (the same name once made
// absolute, or the same file through a link).
Result checkOutputsApart(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs);

}  // namespace qv
