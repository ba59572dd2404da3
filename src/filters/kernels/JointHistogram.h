#pragma once
// The joint histogram of two scalar volumes on the graphics card: every
// voxel of the first volume is paired with the voxel of the second at the
// same place (the first's texture coordinates carried into the second's by
// their placements) and counted in the cell of their two bins.
//
// A value v falls into bin int(v * bins), a value of exactly 1 into the last
// bin; other values outside 0..bins-1 are not counted. A voxel whose place
// lies outside the second volume pairs with 0.
//
// Threads: the thread whose context is current (the main thread for the
// filters).
#include <GL/glew.h>

#include <map>
#include <memory>
#include <vector>

#include "volume/data/BasicVolumeTexture.h"

class glComputeShader;
class KernelVariants;

struct JointHistogramData {
    // bins x bins cells; first-volume bin a and second-volume bin b at
    // b * bins + a.
    std::vector<float> values;
    // 0 until a computation succeeds.
    int bins = 0;
};

// The clear program and the counting programs, one per pair of input
// formats (volumes come in single and half floats, and an image must be
// declared with the format it is bound with). Built on first use.
class JointHistogramPrograms {
public:
    JointHistogramPrograms();
    ~JointHistogramPrograms();
    JointHistogramPrograms(const JointHistogramPrograms&) = delete;
    JointHistogramPrograms& operator=(const JointHistogramPrograms&) = delete;

    const glComputeShader* Clear() const { return clear_.get(); }
    // The counting program for these data formats; null for a format that
    // is not a one-channel format an image reads.
    const glComputeShader* Counting(GLenum firstFormat, GLenum secondFormat);

private:
    std::shared_ptr<glComputeShader> clear_;
    // Keyed by the second volume's format, each over the first's.
    std::map<GLenum, std::unique_ptr<KernelVariants>> counting_;
};

// "Histogram::Joint Histogram" and "Histogram::Joint Histogram Clear", made
// on the first call and kept for the process.
JointHistogramPrograms& MakeJointHistogramPrograms();

// out := the joint histogram of first and second with bins x bins cells,
// cell (0, 0) (background against background) set to 0 and the rest divided
// by the largest cell. False, with out empty and bins 0, for a missing
// volume, bins outside 1 to the largest texture width, a volume whose data
// texture has not exactly one channel, a program that did not link, or
// cells that do not fit in memory (on the card or here). Uses the programs
// of MakeJointHistogramPrograms.
bool ComputeJointHistogram(const BasicVolumeTexture::Pointer& first, const BasicVolumeTexture::Pointer& second,
                           JointHistogramData& out, int bins);
