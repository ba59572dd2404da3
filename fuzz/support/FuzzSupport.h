#pragma once
// What the fuzz targets share: a scratch folder of their own for parsers
// that read files, and the entry points every target defines (libFuzzer's,
// or the replay program's main in a normal build).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzsupport {

// The input as text, bytes unchanged.
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own below the system's temporary folder,
// created on first use; its path ends without a separator.
const std::string& ScratchFolder();

// Writes the bytes to `name` in the scratch folder, replacing it, and
// returns the file's path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// Stops the process the way a sanitizer finding does: a target calls it when
// a parser breaks a promise its header makes (a round trip that does not
// return what went in, say).
[[noreturn]] void Broken(const char* promise);

}  // namespace fuzzsupport
