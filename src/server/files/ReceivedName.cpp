/*
 * Decides where a received file or folder may go, first from the text of its name and then from
 * the file system. TargetBelow and TargetConfined share the text check; the first then resolves
 * links and compares whole paths, the second walks the path part by part and refuses links.
 * TargetOfExpected trusts only the caller's own name. All three answer a refusal with an empty
 * string, which the caller must test for, and create nothing on disk.
 */
#include "server/files/ReceivedName.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"

namespace fs = std::filesystem;

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would count as
// control bytes.
bool IsControl(char c) { return std::uint8_t(c) < 0x20 || std::uint8_t(c) == 0x7F; }

// `inner` lies inside `outer` (both canonical): every part of `outer` starts
// `inner`, and `inner` has at least one part more.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    // Comparing parts instead of text keeps "/work2/x" from counting as inside "/work".
    auto in = inner.begin();
    for (auto out = outer.begin(); out != outer.end(); ++out, ++in) {
        if (out->empty() && std::next(out) == outer.end()) break;  // a trailing separator
        if (in == inner.end() || *in != *out) return false;
    }
    return in != inner.end();
}

}  // namespace

String WithSlashes(const String& name) {
    String slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return slashed;
}

String PrintableName(const String& name) {
    String shown;
    for (const char c : name) {
        if (IsControl(c))
            shown += String::Format("\\x%02X", unsigned(std::uint8_t(c)));
        else
            shown += c;
    }
    return shown;
}

bool IsPlainRelativeName(const String& name) {
    const String slashed = WithSlashes(name);
    if (slashed.empty() || slashed.front() == '/') return false;
    // A colon makes a drive ("C:x") or, on some systems, a stream of a file.
    if (slashed.find(':') != String::npos) return false;
    if (std::any_of(slashed.begin(), slashed.end(), IsControl)) return false;
    // Only a whole part counts: "a..b" passes, while "a/../b" is refused even though it would stay
    // inside.
    for (const String& part : slashed.Split('/'))
        if (part == "..") return false;
    return true;
}

std::string TargetBelow(const String& workingDirectory, const String& name) {
    if (!IsPlainRelativeName(name)) return {};
    std::error_code error;
    // The root is resolved like the target, so a link in the working directory's own path does not
    // make them differ. The target need not exist yet.
    const fs::path root = fs::weakly_canonical(ToNativePath(workingDirectory), error);
    if (error) return {};
    const std::string native = ToNativePath(workingDirectory + "\\" + name);
    const fs::path target = fs::weakly_canonical(native, error);
    if (error || !IsInside(target, root)) return {};
    return native;
}

std::string TargetOfExpected(const String& workingDirectory, const String& announced, const String& expected) {
    if (expected.empty() || NormalizePath(announced) != NormalizePath(expected)) return {};
    const String slashed = WithSlashes(expected);
    if (slashed.front() == '/') return ToNativePath(expected);
    return ToNativePath(workingDirectory + "\\" + expected);
}

std::string TargetConfined(const String& workingDirectory, const String& folder, const String& name) {
    if (!IsPlainRelativeName(name)) return {};
    std::vector<String> parts;
    for (const String& part : WithSlashes(name).Split('/'))
        if (!part.empty() && part != ".") parts.push_back(part);
    // "Download" or "Download/." leaves a single part and is refused, since it names the folder
    // itself.
    if (parts.size() < 2 || parts.front() != folder) return {};
    fs::path path = ToNativePath(workingDirectory);
    for (const String& part : parts) {
        path /= std::string(part);
        std::error_code error;
        // Looks at the entry itself without following it; a part that does not exist yet is no
        // link and passes.
        if (fs::is_symlink(fs::symlink_status(path, error))) return {};
    }
    return path.string();
}
