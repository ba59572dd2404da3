#pragma once
// Histograms of 2D and 3D textures counted on the graphics card: one pass
// over every texel with atomic increments into one 1D count texture per
// channel, then one read-back per channel. Volumes of up to 1024 bins are
// counted per group in shared memory first and merged once per group. Each user keeps its own instance
// (calls on one instance must not overlap; they share the programs'
// uniforms), made on a thread with a current context and kept for the run.
//
// A value v of a channel falls into bin int(v * (bins - 1)): 0 up to just
// below 1 / (bins - 1) in bin 0, exactly 1 in the last bin; values below
// -1 / (bins - 1) or above bins / (bins - 1) are not counted.
#include <GL/glew.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class glComputeShader;

// Post-processing of GLSLHistogram::Calculate, applied in the order
// ClearFirstBin, NormalizeToSum, NormalizeToMax, DivideByVoxelCount.
namespace HistogramFlags {
// Each channel divided by its largest bin.
constexpr int NormalizeToMax = 1;
// Every value divided by width * height * depth of the texture.
constexpr int DivideByVoxelCount = 2;
// Each channel divided by the sum of its bins.
constexpr int NormalizeToSum = 4;
// Bin 0 set to 0 before any normalisation.
constexpr int ClearFirstBin = 8;
}  // namespace HistogramFlags

class GLSLHistogram {
public:
    // Compiles the clear programs and the counting programs of 32-bit float
    // textures of one, two and four channels; needs a current context.
    GLSLHistogram();
    ~GLSLHistogram();
    GLSLHistogram(const GLSLHistogram&) = delete;
    GLSLHistogram& operator=(const GLSLHistogram&) = delete;

    // out := bins entries of four floats (red, green, blue, alpha), the
    // counts of the texture's channels; channels it lacks stay 0. False,
    // with out unchanged, for texture 0, bins outside 1 to the largest
    // texture width, a texture without storage, of three or more than four
    // channels, or of a format no image can read (integer, depth). A texture
    // deeper than one texel is counted as a volume, any other as a picture
    // (level 0, layer 0); 1D textures are not for this. Needs a current
    // context.
    bool Calculate(GLuint texture, std::vector<float>& out, int bins, int flags);

private:
    // The counting program for a texture of this many dimensions (2 or 3)
    // and internal format, built on first use; null for a format no kernel
    // reads.
    glComputeShader* CountingProgram(int dimensions, GLenum internalFormat);
    void ClearCounts(const std::vector<GLuint>& counts, int dimensions, int bins);

    std::shared_ptr<glComputeShader> clear2D_;
    std::shared_ptr<glComputeShader> clear3D_;
    std::map<std::pair<int, GLenum>, std::shared_ptr<glComputeShader>> counting_;
};

// The bin count of a volume's own histogram: its level count when that lies
// strictly between 1 and the largest texture width, else half that width.
// Needs a current context.
int HistogramBinsForLevels(int levelCount);
