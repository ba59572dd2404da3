#pragma once
// The bound on the memory filter results may take: before a run, the size
// of its result is estimated, and when the process would then hold more
// than 80 % of the machine's memory the user is asked first ("This result
// needs about N GB; M GB are free. Continue?"). Without the question a few
// CT-sized results (about 1.26 GB each) run the machine out.
//
// Threads: any; the question is a modal system box, asked on the thread
// that calls (the mouse input thread, from the form's Start).
#include <cstdint>
#include <optional>

#include "foundation/text/String.h"
#include "platform/system/MemoryFacts.h"

class BasicVolumeTexture;

namespace FilterMemoryBound {

// The caption of the question.
constexpr const char* Caption = "Memory";
// The share of physical memory the process may reach without a question.
constexpr double BoundShare = 0.8;

// What a filter's result on this input holds: its float voxels, the
// textures made from them, and the filter's output image until it is
// converted; measured as 16 bytes per voxel and component (a 512 x 512 x 300
// CT gives 1.26 GB).
std::uint64_t EstimatedResultBytes(const BasicVolumeTexture& input);

// "This result needs about N GB; M GB are free. Continue?", N and M with one
// decimal.
String Question(std::uint64_t resultBytes, std::uint64_t availableBytes);

// True when the run may go on: the process's memory and the result stay
// within the bound, or the user answered Yes.
bool ConfirmResultMemory(std::uint64_t resultBytes);

// Tests: these facts in place of the machine's (nullopt: the machine's
// again).
void SetMemoryFactsForTesting(std::optional<platform::MemoryFacts> facts);

}  // namespace FilterMemoryBound
