#pragma once
// Loads measured in a fresh process of the benchmark program itself, so that
// neither contender finds the other's caches warm and each peak RSS is the
// load's own. The child is started with one variable set to its request and
// answers with one line on standard output (the peer's load, ITK's series
// reader, is here for both benchmarks that run it); a hash of the loaded float
// volume lets the parent check that both contenders read the same voxels.
#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImage.h>
#include <itkImageSeriesReader.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchchild {

// FNV-1a over the size and the voxel bytes; 0 for no volume.
inline std::uint64_t VolumeHash(const itk::Image<float, 3>* volume) {
    if (!volume) return 0;
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    const auto size = volume->GetLargestPossibleRegion().GetSize();
    for (unsigned int i = 0; i < 3; ++i) {
        const std::uint64_t extent = size[i];
        mix(&extent, sizeof extent);
    }
    mix(volume->GetBufferPointer(), volume->GetLargestPossibleRegion().GetNumberOfPixels() * sizeof(float));
    return hash;
}

// The peer's load: the folder's series through ITK's GDCM series reader,
// into float.
inline itk::Image<float, 3>::Pointer LoadWithItk(const std::string& folder) {
    auto names = itk::GDCMSeriesFileNames::New();
    names->SetDirectory(folder);
    auto reader = itk::ImageSeriesReader<itk::Image<float, 3>>::New();
    reader->SetImageIO(itk::GDCMImageIO::New());
    reader->SetFileNames(names->GetInputFileNames());
    reader->Update();
    return reader->GetOutput();
}

inline std::string SelfPath() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), std::size_t(length)) : std::string();
}

// What a child prints before its answer, so that the answer stands out
// from whatever else the child prints.
constexpr const char* AnswerMark = "child answer: ";

inline void Answer(const std::string& text) {
    std::printf("%s%s\n", AnswerMark, text.c_str());
    std::fflush(stdout);
}

// Runs this program with `arguments` and `variable` set to `request`, and
// gives the text of the answer it printed; false when it failed or gave
// none.
inline bool RunSelf(const char* variable, const std::string& request, std::string& answer,
                    const std::string& arguments = "") {
    const std::string command =
        std::string(variable) + "='" + request + "' '" + SelfPath() + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    const std::string mark(AnswerMark);
    char buffer[4096];
    answer.clear();
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (std::string(buffer).rfind(mark, 0) == 0) answer = buffer + mark.size();
    return pclose(pipe) == 0 && !answer.empty();
}

}  // namespace benchchild
