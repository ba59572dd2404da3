// A recording's recovery index, and the finishing of the recording from it:
// whatever the index, it is read within its bytes, and the file finished
// from it lists only samples that lie inside the file. The input's first
// byte chooses how many bytes of samples the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "capture/mp4/Mp4Muxer.h"
#include "capture/mp4/Mp4RecoveryIndex.h"
#include "support/FuzzSupport.h"

namespace {

// The start of every file the writer makes.
std::vector<std::uint8_t> BegunFile(std::size_t sampleBytes) {
    std::vector<std::uint8_t> bytes;
    std::FILE* const file = std::tmpfile();
    Mp4Muxer::Handle* const muxer = Mp4Muxer::Open(file);
    if (!muxer) fuzzsupport::Broken("a writer opens on a temporary file");
    // The header is written at open; the handle is dropped as a kill does.
    std::fseek(file, 0, SEEK_END);
    bytes.resize(std::size_t(std::ftell(file)));
    std::rewind(file);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) fuzzsupport::Broken("the header reads back");
    bytes.resize(bytes.size() + sampleBytes, 0x5a);
    Mp4Muxer::Close(muxer);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t sampleBytes = std::size_t(data[0]) * 64;
    const std::optional<Mp4Muxer::RecoveryIndex> index = Mp4Muxer::ParseRecoveryIndex(data + 1, size - 1);
    if (!index) return 0;
    if (index->tracks.empty() || index->tracks.size() > Mp4Muxer::MaximumIndexTracks)
        fuzzsupport::Broken("an index read describes 1 to 8 tracks");
    if (index->samples.size() > size / 11) fuzzsupport::Broken("no more samples than records the bytes hold");
    for (const Mp4Muxer::IndexedSample& sample : index->samples)
        if (sample.track >= index->tracks.size()) fuzzsupport::Broken("every sample's track is described");

    const std::vector<std::uint8_t> begun = BegunFile(sampleBytes);
    std::FILE* const file = std::tmpfile();
    std::fwrite(begun.data(), 1, begun.size(), file);
    std::fflush(file);
    std::size_t recovered = 0;
    const int status = Mp4Muxer::Recover(file, *index, recovered);
    if (status == Mp4Muxer::Ok) {
        std::uint64_t kept = 0;
        for (std::size_t sample = 0; sample < recovered; ++sample) kept += index->samples[sample].size;
        if (kept > sampleBytes) fuzzsupport::Broken("the samples kept lie inside the file");
    }
    return 0;
}
