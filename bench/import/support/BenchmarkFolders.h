#pragma once
// The import benchmarks' generated folders: counting their files and reading
// them once so that every contender finds them in the page cache (ITK reads
// whole files, the filing only headers, and a cold first run would measure
// the disk instead).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace benchfolders {

inline std::size_t CountFiles(const std::filesystem::path& folder, std::int64_t* bytes = nullptr) {
    std::size_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file()) continue;
        ++count;
        if (bytes) *bytes += std::int64_t(it->file_size());
    }
    return count;
}

inline void WarmPageCache(const std::filesystem::path& folder) {
    std::vector<char> buffer(1 << 20);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        while (file.read(buffer.data(), std::streamsize(buffer.size()))) {}
    }
}

}  // namespace benchfolders
