/*
 * Makes output names independent of the working folder and finds options and paths that clash.
 * Both the absolute names and the comparison of two paths rest on normalised, which works on the
 * text and the current folder, so a file need not exist yet.
 */
#include "base/fs/option_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace qv {

namespace {

std::string normalised(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

bool sameFile(const std::string& a, const std::string& b) {
    // Names are compared first because an output that does not exist yet has no inode; device and
    // inode then catch two names of one existing file.
    if (normalised(a) == normalised(b)) return true;
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool looksLikeOption(const std::string& a) {
    return a.size() >= 2 && a[0] == '-' && (a[1] == '-' || (a[1] >= 'a' && a[1] <= 'z') || (a[1] >= 'A' && a[1] <= 'Z'));
}

}  // namespace

Result absoluteOutputPath(const std::string& option, const std::string& value, std::string& path) {
    if (value.empty()) return Result::failure(FailureKind::BadFormat, option + " needs a file name, not ''");
    path = normalised(value);
    // A name given as a folder ("out/") keeps its slash: it asks for a folder output.
    if (value.back() == '/' && (path.empty() || path.back() != '/')) path += '/';
    return Result::success();
}

std::string repeatedOption(const std::vector<std::string>& args, const std::vector<std::string>& values) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!looksLikeOption(a)) continue;
        if (!seen.insert(a).second) return a;
        // The value is stepped over even when it looks like an option: with "-o" in values, "-o -v
        // -v" counts "-v" once and gives an empty result.
        if (std::find(values.begin(), values.end(), a) != values.end()) ++i;
    }
    return {};
}

Result checkOutputsApart(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [option, path] = outputs[i];
        if (path.empty()) continue;
        for (const auto& [inputOption, input] : inputs) {
            if (!input.empty() && sameFile(path, input))
                return Result::failure(FailureKind::BadFormat,
                                       option + " " + path + " is the " + inputOption + " of this run: it would be written over");
        }
        // Looking only at earlier outputs compares each pair once and keeps an output from being
        // matched with itself.
        for (std::size_t k = 0; k < i; ++k) {
            if (!outputs[k].second.empty() && sameFile(path, outputs[k].second))
                return Result::failure(FailureKind::BadFormat, option + " " + path + " is also the " + outputs[k].first +
                                                                   " of this run");
        }
    }
    return Result::success();
}

}  // namespace qv
