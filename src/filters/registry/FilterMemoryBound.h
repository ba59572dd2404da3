#pragma once
// The bound on the memory filter results may take: before a run, what it
// allocates for its inputs and its result is estimated, and when that is
// more than the memory the system can give now (MemAvailable) or more than
// 80 % of the machine's memory, whichever is less, the user is asked first
// ("This result needs about N GB; M GB are free. Continue?"). Without the
// question a few CT-sized results (about 1.26 GB each) run the machine out,
// the sooner when other programs hold memory too.
//
// Threads: any; the question is a modal system box, asked on the thread
// that calls (the mouse input thread, from the form's Start).
#include <cstdint>
#include <optional>
#include <vector>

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

// What a run on these inputs allocates: EstimatedResultBytes of each (a
// two-input filter works on a copy of its second input as well as making
// its result). Each volume counts once, however many parameters name it.
std::uint64_t EstimatedRunBytes(const std::vector<const BasicVolumeTexture*>& inputs);

// The most a run may allocate without a question: the lesser of the
// available memory and 80 % of physical memory; a fact the system does not
// tell (0) does not bound. 0 when neither is told: no bound.
std::uint64_t BoundBytes(const platform::MemoryFacts& facts);

// "This result needs about N GB; M GB are free. Continue?", N and M with one
// decimal.
String Question(std::uint64_t resultBytes, std::uint64_t availableBytes);

// True when the run may go on: the bytes stay within BoundBytes of the
// machine's facts now, or the user answered Yes.
bool ConfirmResultMemory(std::uint64_t resultBytes);

// Tests: these facts in place of the machine's (nullopt: the machine's
// again).
void SetMemoryFactsForTesting(std::optional<platform::MemoryFacts> facts);

}  // namespace FilterMemoryBound
