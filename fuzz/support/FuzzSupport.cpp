/*
 * Gives each process its own scratch directory, puts inputs there for parsers that open files by
 * path, and turns a failed check into an abort.
 */
#include "support/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzzsupport {

const std::string& ScratchFolder() {
    static const std::string folder = [] {
        // The process id keeps targets running side by side out of each other's files: process
        // 4321 gets velkora-fuzz-4321.
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("velkora-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchFolder() + "/" + name;
    // The unnamed stream closes when this statement ends, so the bytes are flushed before a caller
    // opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

void Broken(const char* promise) {
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

}  // namespace fuzzsupport
