#include "gl/compute/GLSLHistogram.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "foundation/text/String.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/compute/ImageFormat.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/textures/GLFormats.h"
#include "gl/window/ThreadContract.h"

namespace {

constexpr std::array<const char*, 4> CountImageNames = {"HistogramTextureR", "HistogramTextureG",
                                                        "HistogramTextureB", "HistogramTextureA"};
constexpr std::array<const char*, 4> ChannelNames = {"r", "g", "b", "a"};
constexpr int ClearLocalSize = 32;

const char* const ClearSource =
    "#version 430\n"
    "layout (local_size_x = 32, local_size_y = 1, local_size_z = 1) in;"
    "layout (r32ui, binding = 0) writeonly uniform uimage1D HistogramTextureR;"
    "layout (r32ui, binding = 1) writeonly uniform uimage1D HistogramTextureG;"
    "layout (r32ui, binding = 2) writeonly uniform uimage1D HistogramTextureB;"
    "layout (r32ui, binding = 3) writeonly uniform uimage1D HistogramTextureA;"
    "void main() {"
    " int x = int(gl_GlobalInvocationID.x);"
    " imageStore(HistogramTextureR, x, uvec4(0u));"
    " imageStore(HistogramTextureG, x, uvec4(0u));"
    " imageStore(HistogramTextureB, x, uvec4(0u));"
    " imageStore(HistogramTextureA, x, uvec4(0u));"
    "}";

// Local sizes of the counting kernels: 8 x 8 x 4 for volumes, 8 x 8 for
// pictures. The grid is rounded up, so invocations outside the texture
// count nothing: an image load there reads 0 and would count in bin 0.
constexpr std::array<int, 3> LocalSize3D = {8, 8, 4};
constexpr std::array<int, 3> LocalSize2D = {8, 8, 1};
// Volumes of up to SharedCounts / channels bins are counted per group in
// shared memory and merged into the count images once per group: a volume
// of few values (one value at worst) would otherwise send every
// invocation's atomic to the same few texels, and global atomics cost far
// more than shared ones. 4096 counts take 16 KiB of the 32 KiB every
// implementation offers: a one-channel scan of 4096 levels (a CT's twelve
// bits) still fits.
constexpr int SharedCounts = 4096;

// The volume kernel: one group per 8 x 8 column of the volume, each
// invocation walking its column in steps of the group's depth, so that a
// group counts many voxels for each merge. The barriers stay outside any
// branch that differs between invocations.
String VolumeCountingSource(const char* qualifier, int channels) {
    const int sharedBins = SharedCounts / channels;
    String source = "#version 430\n";
    source += "layout (local_size_x = 8, local_size_y = 8, local_size_z = 4) in;";
    source += String("layout (") + qualifier + ", binding = 0) readonly uniform image3D PrimeTexture;";
    for (int c = 0; c < channels; ++c)
        source += "layout (r32ui, binding = " + String(c + 1) + ") volatile uniform uimage1D " +
                  CountImageNames[std::size_t(c)] + ";";
    source += "uniform int Bins;";
    source += "shared uint localCounts[" + String(channels * sharedBins) + "];";
    // count voxels of one bin into the group's counts or the count image;
    // a bin outside the image is not counted.
    for (int c = 0; c < channels; ++c) {
        const String image = CountImageNames[std::size_t(c)];
        source += "void Count" + String(c) + "(int bin, uint count, int bins, bool grouped) {";
        source += " if (count == 0u || bin < 0 || bin >= bins) return;";
        source += " if (grouped) atomicAdd(localCounts[" + String(c * sharedBins) + " + bin], count);";
        source += " else imageAtomicAdd(" + image + ", bin, count);";
        source += "}";
    }
    source += "void main() {";
    source += " int bins = imageSize(HistogramTextureR);";
    source += " bool grouped = bins <= " + String(sharedBins) + ";";
    source += " uint lane = gl_LocalInvocationIndex;";
    source += " if (grouped) for (uint i = lane; i < " + String(channels * sharedBins) + "u; i += 256u) localCounts[i] = 0u;";
    source += " barrier();";
    source += " ivec3 size = imageSize(PrimeTexture);";
    source += " ivec2 xy = ivec2(gl_GlobalInvocationID.xy);";
    // Runs of one bin along the column are added at once: smooth or
    // constant volumes then cost one atomic per run, not per voxel.
    for (int c = 0; c < channels; ++c) source += " int last" + String(c) + " = -1; uint run" + String(c) + " = 0u;";
    source += " if (all(lessThan(xy, size.xy))) {";
    source += "  for (int z = int(gl_LocalInvocationID.z); z < size.z; z += 4) {";
    source += "   vec4 v = imageLoad(PrimeTexture, ivec3(xy, z)) * float(Bins);";
    for (int c = 0; c < channels; ++c) {
        const String n = String(c);
        source += String("   int bin") + n + " = int(v." + ChannelNames[std::size_t(c)] + ");";
        source += "   if (bin" + n + " != last" + n + ") { Count" + n + "(last" + n + ", run" + n + ", bins, grouped); last" +
                  n + " = bin" + n + "; run" + n + " = 0u; }";
        source += "   run" + n + " += 1u;";
    }
    source += "  }";
    source += " }";
    for (int c = 0; c < channels; ++c) source += " Count" + String(c) + "(last" + String(c) + ", run" + String(c) + ", bins, grouped);";
    source += " barrier();";
    source += " if (grouped) for (uint i = lane; i < uint(bins); i += 256u) {";
    for (int c = 0; c < channels; ++c) {
        const String image = CountImageNames[std::size_t(c)];
        source += "  uint k" + String(c) + " = localCounts[" + String(c * sharedBins) + "u + i];";
        source += "  if (k" + String(c) + " != 0u) imageAtomicAdd(" + image + ", int(i), k" + String(c) + ");";
    }
    source += " }";
    source += "}";
    return source;
}

String PictureCountingSource(const char* qualifier, int channels) {
    String source = "#version 430\n";
    source += "layout (local_size_x = 8, local_size_y = 8, local_size_z = 1) in;";
    source += String("layout (") + qualifier + ", binding = 0) readonly uniform image2D PrimeTexture;";
    for (int c = 0; c < channels; ++c)
        source += "layout (r32ui, binding = " + String(c + 1) + ") volatile uniform uimage1D " +
                  CountImageNames[std::size_t(c)] + ";";
    source += "uniform int Bins;";
    source += "void main() {";
    source += " ivec2 p = ivec2(gl_GlobalInvocationID.xy);";
    source += " if (any(greaterThanEqual(p, imageSize(PrimeTexture)))) return;";
    source += " vec4 v = imageLoad(PrimeTexture, p) * float(Bins);";
    source += " int bin;";
    for (int c = 0; c < channels; ++c) {
        const String image = CountImageNames[std::size_t(c)];
        source += String(" bin = int(v.") + ChannelNames[std::size_t(c)] + ");";
        source += " if (bin >= 0 && bin < imageSize(" + image + ")) imageAtomicAdd(" + image + ", bin, 1u);";
    }
    source += "}";
    return source;
}

String CountingSource(int dimensions, const char* qualifier, int channels) {
    return dimensions == 3 ? VolumeCountingSource(qualifier, channels) : PictureCountingSource(qualifier, channels);
}

String CountingLabel(int dimensions, GLenum internalFormat, const char* qualifier, int channels) {
    String label = String("Histogram::Histogram") + (dimensions == 3 ? "3D" : "2D") + String(channels);
    // The 32-bit float kernels carry the plain labels; the others name their format.
    if (internalFormat != GL_R32F && internalFormat != GL_RG32F && internalFormat != GL_RGBA32F)
        label += String(" ") + qualifier;
    return label;
}

// Four 1D count textures of `bins` unsigned 32-bit texels, deleted with the object.
class CountTextures {
public:
    explicit CountTextures(int bins) : ids_(4, 0) {
        glCreateTextures(GL_TEXTURE_1D, 4, ids_.data());
        for (GLuint id : ids_) glTextureStorage1D(id, 1, GL_R32UI, bins);
    }
    ~CountTextures() { glDeleteTextures(4, ids_.data()); }
    CountTextures(const CountTextures&) = delete;
    CountTextures& operator=(const CountTextures&) = delete;
    const std::vector<GLuint>& Ids() const { return ids_; }

private:
    std::vector<GLuint> ids_;
};

// 3 for a texture deeper than one texel, else 2. Mesa's compatibility
// contexts do not answer a texture's target (the query only raises an
// error), and a 3D texture of one slice is counted just like a picture: its
// only layer is bound as a 2D image.
int TextureDimensions(const std::array<int, 3>& size) { return size[2] > 1 ? 3 : 2; }

void PostProcess(std::vector<float>& out, int flags, const std::array<int, 3>& size) {
    const std::size_t entries = out.size() / 4;
    if (flags & HistogramFlags::ClearFirstBin) std::fill(out.begin(), out.begin() + 4, 0.0f);
    auto divideChannels = [&](const std::array<float, 4>& divisors) {
        for (std::size_t i = 0; i < entries; ++i)
            for (std::size_t c = 0; c < 4; ++c) out[i * 4 + c] /= divisors[c] == 0.0f ? 1.0f : divisors[c];
    };
    if (flags & HistogramFlags::NormalizeToSum) {
        std::array<float, 4> sums{};
        for (std::size_t i = 0; i < entries; ++i)
            for (std::size_t c = 0; c < 4; ++c) sums[c] += out[i * 4 + c];
        divideChannels(sums);
    }
    if (flags & HistogramFlags::NormalizeToMax) {
        std::array<float, 4> maxima{};
        for (std::size_t i = 0; i < entries; ++i)
            for (std::size_t c = 0; c < 4; ++c) maxima[c] = std::max(maxima[c], out[i * 4 + c]);
        divideChannels(maxima);
    }
    if (flags & HistogramFlags::DivideByVoxelCount) {
        const auto count = float(std::int64_t(size[0]) * size[1] * size[2]);
        for (float& value : out) value /= count;
    }
}

}  // namespace

GLSLHistogram::GLSLHistogram() {
    CHECK_CURRENT_CONTEXT();
    clear2D_ = std::make_shared<glComputeShader>(ClearSource, "Histogram::Histogram2D Clear");
    clear3D_ = std::make_shared<glComputeShader>(ClearSource, "Histogram::Histogram3D Clear");
    for (int dimensions : {2, 3})
        for (GLenum format : {GL_R32F, GL_RG32F, GL_RGBA32F}) CountingProgram(dimensions, format);
}

GLSLHistogram::~GLSLHistogram() = default;

glComputeShader* GLSLHistogram::CountingProgram(int dimensions, GLenum internalFormat) {
    const auto key = std::make_pair(dimensions, internalFormat);
    const auto found = counting_.find(key);
    if (found != counting_.end()) return found->second.get();
    const GL::ImageFormat format = GL::ImageFormatOf(internalFormat);
    if (!format.qualifier) return nullptr;
    auto program = std::make_shared<glComputeShader>(
        CountingSource(dimensions, format.qualifier, format.channels).c_str(),
        CountingLabel(dimensions, internalFormat, format.qualifier, format.channels));
    return (counting_[key] = std::move(program)).get();
}

void GLSLHistogram::ClearCounts(const std::vector<GLuint>& counts, int dimensions, int bins) {
    glUseProgram((dimensions == 3 ? clear3D_ : clear2D_)->GetProgram());
    for (GLuint unit = 0; unit < 4; ++unit)
        glBindImageTexture(unit, counts[unit], 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R32UI);
    DispatchCompute(GroupsCovering(bins, ClearLocalSize), 1, 1);
    glUseProgram(0);
    glBindImageTextures(0, 4, nullptr);
}

bool GLSLHistogram::Calculate(GLuint texture, std::vector<float>& out, int bins, int flags) {
    CHECK_CURRENT_CONTEXT();
    if (texture == 0 || bins < 1 || bins > GL::GetMaxTextureSize()) return false;
    const std::array<int, 3> size = GL::GetTextureSize(texture);
    if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0) return false;
    const int dimensions = TextureDimensions(size);
    const GLenum internalFormat = GL::GetTextureInternalFormat(texture);
    const int channels = GL::ImageFormatOf(internalFormat).channels;
    glComputeShader* program = CountingProgram(dimensions, internalFormat);
    if (!program) return false;

    const CountTextures counts(bins);
    ClearCounts(counts.Ids(), dimensions, bins);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);

    glUseProgram(program->GetProgram());
    // A 2D picture is bound as itself; layer 0 of a texture treated as 2D.
    const GLboolean layered = dimensions == 3 ? GL_TRUE : GL_FALSE;
    glBindImageTexture(0, texture, 0, layered, 0, GL_READ_ONLY, internalFormat);
    for (int c = 0; c < channels; ++c)
        glBindImageTexture(GLuint(c + 1), counts.Ids()[std::size_t(c)], 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);
    glUniform1i(glGetUniformLocation(program->GetProgram(), "Bins"), bins - 1);
    // A volume's groups each walk a whole column, so one layer of groups.
    const std::array<int, 3>& local = dimensions == 3 ? LocalSize3D : LocalSize2D;
    DispatchCompute(GroupsCovering(size[0], local[0]), GroupsCovering(size[1], local[1]), 1);
    glUseProgram(0);
    glBindImageTextures(0, 5, nullptr);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);

    std::vector<float> histogram(std::size_t(bins) * 4, 0.0f);
    std::vector<std::uint32_t> read(static_cast<std::size_t>(bins), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int c = 0; c < channels; ++c) {
        glGetTextureImage(counts.Ids()[std::size_t(c)], 0, GL_RED_INTEGER, GL_UNSIGNED_INT,
                          GLsizei(read.size() * sizeof(std::uint32_t)), read.data());
        for (std::size_t i = 0; i < read.size(); ++i) histogram[i * 4 + std::size_t(c)] = float(read[i]);
    }
    PostProcess(histogram, flags, size);
    out = std::move(histogram);
    return true;
}

int HistogramBinsForLevels(int levelCount) {
    const int maximum = GL::GetMaxTextureSize();
    return levelCount <= 1 || levelCount >= maximum ? maximum / 2 : levelCount;
}
