#pragma once
// The import benchmarks' generated folders: counting their files and reading
// them once so that every contender finds them in the page cache (ITK reads
// whole files, the filing only headers, and a cold first run would measure
// the disk instead).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

// The folder the fixture writer's benchmark mode fills ("ct300": 300 CT
// slices of 512 x 512; "folder3000": 3,000 small files of three series;
// "patients300": 300 patients of ten 32 x 32 images) in the temporary
// folder, written on first use and kept for later runs.
inline const std::filesystem::path& BenchmarkFilesRoot() {
    static const std::filesystem::path root = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velkora-dicom-bench";
        if (CountFiles(folder / "ct300") != 300 || CountFiles(folder / "folder3000") != 3000 ||
            CountFiles(folder / "patients300") != 3000) {
            const std::string command = std::string(VELKORA_PYTHON) + " " + VELKORA_DICOM_FIXTURES_SCRIPT +
                                        " --benchmark '" + folder.string() + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        return folder;
    }();
    return root;
}

}  // namespace benchfolders
