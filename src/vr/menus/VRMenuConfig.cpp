#include "vr/menus/VRMenuConfig.h"

#include <filesystem>
#include <fstream>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "vr/menus/VRMenus.h"

namespace {

// Reads at most one byte past the limit: enough to know a file is too big
// without taking all of it in. Only regular files: a folder or a pipe of
// that name counts as missing.
bool ReadBounded(const String& path, std::string& text, bool& tooBig) {
    const std::string native = ToNativePath(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(native, error)) return false;
    std::ifstream file(native, std::ios::binary);
    if (!file) return false;
    text.resize(kMaxVRMenuFileBytes + 1);
    file.read(text.data(), std::streamsize(text.size()));
    if (file.bad()) return false;
    text.resize(std::size_t(file.gcount()));
    tooBig = text.size() > kMaxVRMenuFileBytes;
    return true;
}

}  // namespace

VRMenu LoadVRMenuConfig(const String& path) {
    std::string text;
    bool tooBig = false;
    if (!ReadBounded(path, text, tooBig)) return {};
    VRMenu items;
    String reason;
    if (tooBig) {
        reason = "the file is larger than 1 MiB";
    } else if (ParseVRMenuConfig(text, items, reason)) {
        return items;
    }
    Log(String(kVRMenuConfigError) + reason);
    return {};
}

void LoadVRMenus(const String& folder) {
    VRMenu defaults = LoadVRMenuConfig(folder + "\\VR_DefaultMenu.cfg");
    VRMenu left = LoadVRMenuConfig(folder + "\\VR_LeftMenu.cfg");
    VRMenu right = LoadVRMenuConfig(folder + "\\VR_RightMenu.cfg");
    if (!defaults.empty()) {
        SetVRMenuList(VRMenuRole::Left, defaults);
        SetVRMenuList(VRMenuRole::Right, defaults);
        SetVRMenuList(VRMenuRole::Default, std::move(defaults));
    }
    if (!left.empty()) SetVRMenuList(VRMenuRole::Left, std::move(left));
    if (!right.empty()) SetVRMenuList(VRMenuRole::Right, std::move(right));
}

// The process's current directory, read here rather than through the
// shared WorkingDirectory text, which other threads may be refreshing.
void LoadVRMenus() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (!error) LoadVRMenus(String(folder.string()));
}
