#pragma once
// How well a structure of the reference anatomy fits a volume: every point
// of the structure's drawn mesh is moved by a displacement volume, carried
// through the current body area's template matrix into the scan set's
// volume space, and the goal volume's value read there is counted into a
// histogram of 256 counters on the GPU. The alignment-quality form shows the
// histogram's entropy.
#include <glm/vec4.hpp>

#include <memory>
#include <vector>

class BasicVolumeTexture;
class Element;

namespace ElementMetric {

// Counters of the histogram; goal values 0 to 1 fill counters 0 to 255.
constexpr int Counters = 256;
// The histogram's width in bins, for the index g x Bins: a value of 1.0
// lands in the last counter.
constexpr int Bins = 255;

// Fills output with 256 entries: entry i's first float is counter i divided
// by the largest counter (by 1 when all are 0), the other three 0. A point
// outside the goal volume reads 0 and counts in counter 0; a goal value
// outside 0 to 1 (or not a number) whose index falls outside the counters
// counts nowhere. The displacement texels are fractions of the goal
// volume's physical size.
//
// The output stays as it was without an element, a drawn mesh with points,
// a body area or scan set in the scene controller (TheDataSynk), a data
// texture in either volume, or when the goal's data texture is not single
// 32-bit floats (the only format the kernel reads). A thread with a current
// context (the main thread or the OpenGL worker); calls from both run one at
// a time.
void CalculateSimilarity(Element* element, const std::shared_ptr<BasicVolumeTexture>& displacement,
                         const std::shared_ptr<BasicVolumeTexture>& goal, std::vector<glm::vec4>& output);

}  // namespace ElementMetric
