/*
 * Estimates what a filter run will allocate from its input volumes and asks the user before going
 * past a bound on memory. EstimatedRunBytes sums the per-volume estimates; ConfirmResultMemory
 * compares such a total with BoundBytes and opens a message box only when it is larger. Memory
 * facts are fetched afresh for each confirmation, unless injected ones take their place.
 */
#include "filters/registry/FilterMemoryBound.h"

#include <algorithm>
#include <mutex>

#include "foundation/logging/Log.h"
#include "gl/textures/GLFormats.h"
#include "platform/dialogs/MessageBox.h"
#include "volume/data/BasicVolumeTexture.h"

namespace FilterMemoryBound {

namespace {

constexpr std::uint64_t BytesPerVoxelAndComponent = 16;
constexpr double BytesPerGigabyte = 1024.0 * 1024.0 * 1024.0;

std::mutex factsLock;
std::optional<platform::MemoryFacts> injectedFacts;

platform::MemoryFacts CurrentFacts() {
    {
        std::lock_guard hold(factsLock);
        if (injectedFacts) return *injectedFacts;
    }
    return platform::ReadMemoryFacts();
}

String Gigabytes(std::uint64_t bytes) { return String::Format("%.1f", double(bytes) / BytesPerGigabyte); }

}  // namespace

std::uint64_t EstimatedResultBytes(const BasicVolumeTexture& input) {
    const glm::ivec3 d = input.dimensions;
    // A negative size would turn into a huge unsigned factor below.
    if (d.x <= 0 || d.y <= 0 || d.z <= 0) return 0;
    const std::uint64_t components = std::uint64_t(std::max(GL::ComponentCount(input.pixelFormat), 1));
    // Widened before multiplying, since the product can pass 32 bits: 512 x 512 x 512 voxels of
    // one component give 2147483648 bytes, shown as 2.0 GB.
    return std::uint64_t(d.x) * std::uint64_t(d.y) * std::uint64_t(d.z) * components * BytesPerVoxelAndComponent;
}

std::uint64_t EstimatedRunBytes(const std::vector<const BasicVolumeTexture*>& inputs) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!inputs[i]) continue;
        // Searches only the entries before this one, so a volume chosen for several inputs counts
        // once: A, B, A adds A and B.
        if (std::find(inputs.begin(), inputs.begin() + std::ptrdiff_t(i), inputs[i]) != inputs.begin() + std::ptrdiff_t(i))
            continue;
        bytes += EstimatedResultBytes(*inputs[i]);
    }
    return bytes;
}

std::uint64_t BoundBytes(const platform::MemoryFacts& facts) {
    const auto share = std::uint64_t(BoundShare * double(facts.physicalBytes));
    // Zero stands for an unknown figure, so the other one decides; with both zero the bound is 0,
    // which ConfirmResultMemory lets pass.
    if (facts.availableBytes == 0) return share;
    if (share == 0) return facts.availableBytes;
    return std::min(share, facts.availableBytes);
}

String Question(std::uint64_t resultBytes, std::uint64_t availableBytes) {
    return "This result needs about " + Gigabytes(resultBytes) + " GB; " + Gigabytes(availableBytes) +
           " GB are free. Continue?";
}

bool ConfirmResultMemory(std::uint64_t resultBytes) {
    const platform::MemoryFacts facts = CurrentFacts();
    const std::uint64_t bound = BoundBytes(facts);
    // A machine that tells nothing of its memory is not bounded.
    if (bound == 0 || resultBytes <= bound) return true;
    const String question = Question(resultBytes, facts.availableBytes);
    Log("Filter result over the memory bound: " + question);
    // Any answer other than Yes refuses the run.
    return platform::ShowSystemMessageBox(Caption, question, platform::MessageBoxButtons::YesNo) ==
           platform::MessageBoxResult::Yes;
}

void SetMemoryFactsForTesting(std::optional<platform::MemoryFacts> facts) {
    std::lock_guard hold(factsLock);
    injectedFacts = facts;
}

}  // namespace FilterMemoryBound
