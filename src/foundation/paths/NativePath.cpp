#include "foundation/paths/NativePath.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The entry of `folder` whose name equals `name` but for case, or `name`
// itself when there is none (the caller may be about to create it). Of
// several such entries the byte-wise first is taken, so the answer does not
// depend on the order in which the folder happens to be listed.
std::string ExistingSpelling(const fs::path& folder, const std::string& name) {
    std::error_code error;
    const fs::path searched = folder.empty() ? fs::path(".") : folder;
    std::string found;
    for (fs::directory_iterator it(searched, error), end; !error && it != end; it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (SameIgnoringCase(candidate, name) && (found.empty() || candidate < found))
            found = std::move(candidate);
    }
    return found.empty() ? name : found;
}

}  // namespace

std::string WithNativeSeparators(const String& path) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::string ToNativePath(const String& path) {
    std::string native = WithNativeSeparators(path);

    std::error_code error;
    if (native.empty() || fs::exists(native, error)) return native;

    // Walk the path and mend the case of each part that is missing as spelled;
    // once a part is missing in every spelling the rest cannot exist either.
    fs::path resolved;
    bool resolving = true;
    std::size_t start = 0;
    if (native.front() == '/') {
        resolved = "/";
        start = 1;
    }
    while (start <= native.size()) {
        std::size_t next = native.find('/', start);
        if (next == std::string::npos) next = native.size();
        std::string part = native.substr(start, next - start);
        if (!part.empty()) {
            if (resolving && part != "." && part != ".." && !fs::exists(resolved / part, error)) {
                part = ExistingSpelling(resolved, part);
                resolving = fs::exists(resolved / part, error);
            }
            resolved /= part;
        }
        start = next + 1;
    }
    std::string result = resolved.string();
    // Keep a trailing separator the caller wrote: it marks a folder.
    if (native.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
    return result;
}
