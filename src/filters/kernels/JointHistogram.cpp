/*
 * Counts on the card how often each pair of bins occurs in two volumes, then returns the counts to
 * the processor as a scaled square table. A call picks the counting program for the two data
 * formats, clears a fresh count texture, adds into it atomically and reads it back. The clear must
 * come before the count, since new texture storage has undefined contents. The programs are shared
 * by later calls, while the texture lives for one call. The result is emptied first, so a failed
 * call leaves no cells and zero bins.
 */
#include "filters/kernels/JointHistogram.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "filters/kernels/AlignmentUniform.h"
#include "filters/kernels/KernelRun.h"
#include "filters/kernels/KernelVariants.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/compute/ImageFormat.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/textures/GLFormats.h"

namespace {

constexpr const char* CountingLabel = "Histogram::Joint Histogram";

// The count image is GL_R32UI and declared so: counts are unsigned. The
// launch covers the first volume in whole groups, and an invocation past
// its edge would load 0 and count as bin 0, so those return at once. A
// value of exactly 1 goes into the last bin, where int(v * Bins) would
// drop it (two 0/1 masks would otherwise count nothing but background).
String CountingSource(const char* firstQualifier, const char* secondQualifier) {
    // With Bins = 4, 0.5 falls into bin 2, 1.0 into bin 3, and 1.2 gives index 4 and is dropped.
    // The conversion truncates towards zero, so -0.1 still counts in bin 0. The add is atomic
    // because many invocations can hit one cell at once.
    return String("#version 430\n") + KernelLocalSizeLayout + "layout (" + firstQualifier +
           ", binding = 0) readonly uniform image3D PrimeTexture;"
           "layout (" + secondQualifier + ", binding = 1) readonly uniform image3D SecondaryTexture;"
           "layout (r32ui, binding = 2) coherent uniform uimage2D JointHistogramTexture;"
           "uniform int Bins;"
           "uniform mat4 Alignment;" + SecondVoxelSource +
           "int BinOf(float v) { return v == 1.0 ? Bins - 1 : int(v * float(Bins)); }"
           "void main() {"
           " ivec3 p = ivec3(gl_GlobalInvocationID);"
           " ivec3 size1 = imageSize(PrimeTexture);"
           " if (any(greaterThanEqual(p, size1))) return;"
           " ivec3 q = SecondVoxel(p, size1, imageSize(SecondaryTexture));"
           " int a = BinOf(imageLoad(PrimeTexture, p).r);"
           " int b = BinOf(imageLoad(SecondaryTexture, q).r);"
           " if (a >= 0 && a < Bins && b >= 0 && b < Bins) imageAtomicAdd(JointHistogramTexture, ivec2(a, b), 1u);"
           "}";
}

// No bounds test is needed here: image stores past the texture's edge are discarded.
const char* const ClearSource =
    "#version 430\n"
    "layout (local_size_x = 8, local_size_y = 8, local_size_z = 1) in;"
    "layout (r32ui, binding = 0) writeonly uniform uimage2D JointHistogramTexture;"
    "void main() { imageStore(JointHistogramTexture, ivec2(gl_GlobalInvocationID.xy), uvec4(0u)); }";
// Must equal the local size in x and y in ClearSource; a larger value here would launch too few
// groups and leave cells uncleared.
constexpr int ClearLocalSize = 8;

// The bins x bins GL_R32UI count texture, deleted with the object. Id 0
// when the card could not give it storage (out of memory at large bin
// counts: the storage call then fails and the texture stays mutable).
class CountTexture {
public:
    explicit CountTexture(int bins) {
        glCreateTextures(GL_TEXTURE_2D, 1, &id_);
        glTextureStorage2D(id_, 1, GL_R32UI, bins, bins);
        GLint immutable = GL_FALSE;
        glGetTextureParameteriv(id_, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable != GL_TRUE) {
            glDeleteTextures(1, &id_);
            // Marks the failure for the caller and keeps the destructor from deleting the name
            // again.
            id_ = 0;
        }
    }
    ~CountTexture() {
        if (id_) glDeleteTextures(1, &id_);
    }
    // A copy would delete the same texture a second time.
    CountTexture(const CountTexture&) = delete;
    CountTexture& operator=(const CountTexture&) = delete;
    GLuint Id() const { return id_; }

private:
    GLuint id_ = 0;
};

bool ClearCells(const glComputeShader* clear, GLuint texture, int bins) {
    if (!clear || !clear->IsLinked()) return false;
    glUseProgram(clear->GetProgram());
    glBindImageTexture(0, texture, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R32UI);
    DispatchCompute(GroupsCovering(bins, ClearLocalSize), GroupsCovering(bins, ClearLocalSize), 1);
    glUseProgram(0);
    glBindImageTextures(0, 1, nullptr);
    return true;
}

// Cell (0, 0) cleared, the rest divided by the largest cell (1 when all are 0).
void Normalise(std::vector<float>& values) {
    if (values.empty()) return;
    // Cleared before the search for the largest cell, so that background does not set the scale:
    // counts 900, 10, 40, 20 become 0, 0.25, 1, 0.5.
    values[0] = 0.0f;
    float largest = 0.0f;
    for (float v : values) largest = std::max(largest, v);
    const float divisor = largest == 0.0f ? 1.0f : largest;
    for (float& v : values) v /= divisor;
}

}  // namespace

JointHistogramPrograms::JointHistogramPrograms()
    : clear_(MakeComputeShader(ClearSource, "Histogram::Joint Histogram Clear")) {
    Counting(GL_R32F, GL_R32F);
}

// Defined here, where KernelVariants is a complete type, as the map's unique pointers need it to
// delete their objects.
JointHistogramPrograms::~JointHistogramPrograms() = default;

const glComputeShader* JointHistogramPrograms::Counting(GLenum firstFormat, GLenum secondFormat) {
    const GL::ImageFormat second = GL::ImageFormatOf(secondFormat);
    // Checked before the map is touched, so a refused second format leaves no entry behind.
    if (!second.qualifier || second.channels != 1) return nullptr;
    std::unique_ptr<KernelVariants>& variants = counting_[secondFormat];
    if (!variants) {
        const String label = secondFormat == GL_R32F ? String(CountingLabel)
                                                     : String(CountingLabel) + " " + second.qualifier;
        const String secondQualifier = second.qualifier;
        // The qualifier is captured by value because the source function can be called again
        // later, for another first format, when this call's locals are gone.
        variants = std::make_unique<KernelVariants>(label, GL_R32F, [secondQualifier](const char* firstQualifier) {
            return CountingSource(firstQualifier, secondQualifier.c_str());
        });
    }
    return variants->For(firstFormat, 1);
}

JointHistogramPrograms& MakeJointHistogramPrograms() {
    static JointHistogramPrograms programs;
    return programs;
}

bool ComputeJointHistogram(const BasicVolumeTexture::Pointer& first, const BasicVolumeTexture::Pointer& second,
                           JointHistogramData& out, int bins) {
    out.values.clear();
    out.bins = 0;
    if (!first || !second || bins < 1 || bins > GL::GetMaxTextureSize()) return false;
    JointHistogramPrograms& programs = MakeJointHistogramPrograms();
    const GLenum firstFormat = DataFormatOf(first->GetTextureId());
    const GLenum secondFormat = DataFormatOf(second->GetTextureId());
    const glComputeShader* counting = programs.Counting(firstFormat, secondFormat);
    if (!counting) return false;

    // bins x bins cells: a gigabyte per copy at the largest texture width.
    const std::size_t cells = std::size_t(bins) * std::size_t(bins);
    // Both processor copies get their memory before any work on the card; the later assign then
    // fits the reserved space.
    std::vector<std::uint32_t> counts;
    try {
        counts.resize(cells);
        out.values.reserve(cells);
    } catch (const std::bad_alloc&) {
        out.values = {};
        return false;
    }
    const CountTexture texture(bins);
    if (texture.Id() == 0 || !ClearCells(programs.Clear(), texture.Id(), bins)) return false;

    const bool ran = RunKernel(counting,
                               {{"PrimeTexture", first->GetTextureId(), firstFormat, GL_READ_ONLY},
                                {"SecondaryTexture", second->GetTextureId(), secondFormat, GL_READ_ONLY},
                                {"JointHistogramTexture", texture.Id(), GL_R32UI, GL_READ_WRITE}},
                               [&](GLuint program) {
                                   // Must match the texture's width, as the kernel checks its bins
                                   // against this value only.
                                   glUniform1i(glGetUniformLocation(program, "Bins"), bins);
                                   SetAlignmentUniform(program, "Alignment", *first, *second);
                               },
                               first->dimensions);
    if (!ran) return false;

    // An integer texture has to be read with an integer format. Rows follow the second volume's
    // bin, which gives the order b * bins + a.
    glGetTextureImage(texture.Id(), 0, GL_RED_INTEGER, GL_UNSIGNED_INT,
                      GLsizei(cells * sizeof(std::uint32_t)), counts.data());
    // Floats hold whole counts exactly up to 16777216; larger ones may be rounded.
    out.values.assign(counts.begin(), counts.end());
    Normalise(out.values);
    // Set last, so a bin count above 0 means that the values are complete.
    out.bins = bins;
    return true;
}
