// The gradient and threshold-mask kernels of a volume, computed on the
// graphics card straight from the data texture.
#include <GL/glew.h>

#include <array>
#include <map>
#include <memory>

#include "gl/compute/DispatchCompute.h"
#include "gl/compute/ImageFormat.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

// Entry 9k + 3j + i weighs the voxel at offset (i - 1, j - 1, k - 1): the
// derivative along one axis smoothed by 1-2-1 along the other two.
std::array<glm::vec3, 27> SobelKernel() {
    constexpr std::array<float, 3> d = {-1.0f, 0.0f, 1.0f};
    constexpr std::array<float, 3> s = {1.0f, 2.0f, 1.0f};
    std::array<glm::vec3, 27> kernel{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                kernel[std::size_t(9 * k + 3 * j + i)] =
                    glm::vec3(d[i] * s[j] * s[k], s[i] * d[j] * s[k], s[i] * s[j] * d[k]);
    return kernel;
}

constexpr float SobelScaling = 0.0625f;

// Both kernels run one invocation per column of KernelRun voxels along z,
// in groups of 8 x 8 columns, the grid rounded up; invocations outside the
// volume store nothing. Fewer, longer invocations cost a CPU rasteriser
// far less than one per voxel.
constexpr int KernelRun = 16;
constexpr std::array<int, 3> VoxelsPerGroup = {8, 8, KernelRun};

// A kernel over columns: `declarations`, then a main that finds its column
// (xy), leaves when it lies outside the volume, and runs `body` over the
// column's voxels first to last - 1 along z.
String ColumnKernel(const String& declarations, const String& body) {
    return String("layout (local_size_x = ") + String(VoxelsPerGroup[0]) +
           ", local_size_y = " + String(VoxelsPerGroup[1]) + ", local_size_z = 1) in;" +
           "const int Run = " + String(KernelRun) + ";" + declarations +
           "void main() {"
           " ivec3 size = imageSize(ImageData);"
           " ivec2 xy = ivec2(gl_GlobalInvocationID.xy);"
           " if (any(greaterThanEqual(xy, size.xy))) return;"
           " int first = int(gl_WorkGroupID.z) * Run;"
           " int last = min(first + Run, size.z);" +
           body + "}";
}

// The gradient holds three planes of each voxel's 3 x 3 neighbourhood in
// flight, so every voxel is read nine times (voxels outside the volume as
// 0) and no group waits on a barrier. A plane adds its share to the outputs
// one below, at and one above it; the one below is then complete. The
// kernel is a constant of the source, not a uniform: the compiler then
// drops its zero weights and keeps the others in registers, several times
// faster on a CPU rasteriser than weights it must load.
String GradientBody() {
    String table;
    for (const glm::vec3& w : SobelKernel())
        table += String(table.empty() ? "" : ",") + "vec3(" + String(w.x) + "," + String(w.y) + "," + String(w.z) + ")";
    return ColumnKernel("layout (rgba16f, binding = 1) writeonly uniform image3D OutputTexture;"
                        "uniform float Scaling;"
                        "const vec3 Sobel[27] = vec3[](" + table + ");",
                        " vec3 below = vec3(0.0), at = vec3(0.0), above = vec3(0.0);"
                        " for (int z = first - 1; z <= last; ++z) {"
                        "  bool plane = z >= 0 && z < size.z;"
                        "  for (int j = 0; j < 3; ++j)"
                        "   for (int i = 0; i < 3; ++i) {"
                        "    ivec2 q = xy + ivec2(i - 1, j - 1);"
                        "    bool inside = plane && all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, size.xy));"
                        "    float v = inside ? imageLoad(ImageData, ivec3(q, z)).r : 0.0;"
                        "    below += Sobel[18 + 3 * j + i] * v;"
                        "    at += Sobel[9 + 3 * j + i] * v;"
                        "    above += Sobel[3 * j + i] * v;"
                        "   }"
                        "  if (z - 1 >= first) {"
                        "   vec3 g = below * Scaling;"
                        "   imageStore(OutputTexture, ivec3(xy, z - 1), vec4(g, length(g)));"
                        "  }"
                        "  below = at; at = above; above = vec3(0.0);"
                        " }");
}

String ThresholdBody() {
    return ColumnKernel("layout (r8, binding = 1) writeonly uniform image3D MaskTexture;"
                        "uniform float Threshold;"
                        "uniform float ThresholdHigh;",
                        " for (int z = first; z < last; ++z) {"
                        "  float value = imageLoad(ImageData, ivec3(xy, z)).r;"
                        "  imageStore(MaskTexture, ivec3(xy, z),"
                        "             vec4(value < Threshold || value > ThresholdHigh ? 0.0 : 1.0));"
                        " }");
}

// The scalar formats a volume's data texture comes in.
constexpr std::array<GLenum, 4> ScalarFormats = {GL_R32F, GL_R16F, GL_R16, GL_R8};

// One program of a kernel per data format: the image must be declared with
// the format it is bound with, and volumes come in half and single floats.
class KernelFamily {
public:
    KernelFamily(const String& body, const String& label) {
        for (GLenum format : ScalarFormats) {
            const char* qualifier = GL::ImageFormatOf(format).qualifier;
            const String source = String("#version 430\nlayout (") + qualifier +
                                  ", binding = 0) readonly uniform image3D ImageData;" + body;
            const String name = format == GL_R32F ? label : String(label + " " + qualifier);
            programs_[format] = std::make_unique<glComputeShader>(source.c_str(), name);
        }
    }
    // Null for a data format no program reads.
    glComputeShader* For(GLenum format) const {
        const auto found = programs_.find(format);
        return found == programs_.end() ? nullptr : found->second.get();
    }

private:
    std::map<GLenum, std::unique_ptr<glComputeShader>> programs_;
};

// Both made once, on the first use with a context current, and kept for the
// run; immutable after construction, so the GL threads share them.
const KernelFamily& GradientKernels() {
    static const KernelFamily kernels(GradientBody(), "GLSLGradient::GradientSobel");
    return kernels;
}

const KernelFamily& ThresholdKernels() {
    static const KernelFamily kernels(ThresholdBody(), "BasicVolumeTexture::ThresholdBinaryProgram");
    return kernels;
}

// Starts a kernel of the family on a one-component volume: the data texture
// on image unit 0 (read in its own format), the output on unit 1, the
// program current. Null, with nothing changed, when the volume lacks either
// texture, no program of the family reads its data format or the program
// failed to link: then the kernel writes nothing.
const glComputeShader* BeginKernel(const BasicVolumeTexture& volume, GLuint output, GLenum outputFormat,
                                   const KernelFamily& family) {
    const GLuint data = volume.GetTextureId();
    if (GL::ComponentCount(volume.pixelFormat) != 1 || data == 0 || output == 0) return nullptr;
    const GLenum format = GL::GetTextureInternalFormat(data);
    const glComputeShader* program = family.For(format);
    if (!program || !program->IsLinked()) return nullptr;
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glUseProgram(program->GetProgram());
    glUniform1i(glGetUniformLocation(program->GetProgram(), "ImageData"), 0);
    glBindImageTexture(0, data, 0, GL_TRUE, 0, GL_READ_ONLY, format);
    glBindImageTexture(1, output, 0, GL_TRUE, 0, GL_WRITE_ONLY, outputFormat);
    return program;
}

// Covers the volume and puts the state back.
void FinishKernel(const glm::ivec3& dimensions) {
    DispatchCompute(GroupsCovering(dimensions.x, VoxelsPerGroup[0]), GroupsCovering(dimensions.y, VoxelsPerGroup[1]),
                    GroupsCovering(dimensions.z, VoxelsPerGroup[2]));
    glUseProgram(0);
    glBindImageTextures(0, 2, nullptr);
}

}  // namespace

bool BasicVolumeTexture::ComputeGradients() {
    // Every voxel of the gradient is written, so it needs no clearing first.
    const glComputeShader* program = BeginKernel(*this, GetGradientTextureId(), GL_RGBA16F, GradientKernels());
    if (!program) return false;
    const GLuint id = program->GetProgram();
    glUniform1i(glGetUniformLocation(id, "OutputTexture"), 1);
    glUniform1f(glGetUniformLocation(id, "Scaling"), SobelScaling);
    FinishKernel(dimensions);
    return true;
}

bool BasicVolumeTexture::ThresholdBinaryProgram() {
    const glComputeShader* program = BeginKernel(*this, GetMaskTextureId(), GL_R8, ThresholdKernels());
    if (!program) return false;
    const GLuint id = program->GetProgram();
    glUniform1i(glGetUniformLocation(id, "MaskTexture"), 1);
    glUniform1f(glGetUniformLocation(id, "Threshold"), lowerThreshold);
    glUniform1f(glGetUniformLocation(id, "ThresholdHigh"), upperThreshold);
    FinishKernel(dimensions);
    return true;
}
