#include "filters/kernels/GLSLGradient.h"

#include <string>

#include "filters/kernels/KernelRun.h"

namespace {

// Each invocation reads its neighbours straight from the image (outside the
// volume they read 0) in groups that are long along x. On llvmpipe both
// matter: a group's invocations run as SIMD rows along x, so long rows read
// and write memory in order, and a barrier suspends and resumes every row
// of its group, which costs more than the image loads that a shared tile
// would save (a tiled version took several times as long).
constexpr glm::ivec3 GradientLocalSize{64, 2, 2};

// A gradient program's declarations up to its main: the local size, the
// input read in its own format, the RGBA32F field written, the uniforms and
// Value, the input at a voxel.
String GradientDeclarations(const glm::ivec3& local, const char* qualifier, const char* input, const char* output,
                            const char* uniforms) {
    return String("#version 430\n"
                  "layout (local_size_x = ") +
           std::to_string(local.x) + ", local_size_y = " + std::to_string(local.y) +
           ", local_size_z = " + std::to_string(local.z) + ") in;" + "layout (" + qualifier +
           ", binding = 0) readonly uniform image3D " + input + ";"
           "layout (rgba32f, binding = 1) writeonly uniform image3D " + output + ";" + uniforms + KernelVoxelSource +
           "float Value(ivec3 q) { return imageLoad(" + input + ", q).r; }";
}

// One voxel per invocation: the body computes g at p.
String GradientKernel(const char* qualifier, const char* input, const char* output, const char* uniforms,
                      const char* body) {
    return GradientDeclarations(GradientLocalSize, qualifier, input, output, uniforms) +
           "void main() {"
           " ivec3 p = InvocationVoxel();" + body +
           " imageStore(" + output + ", p, vec4(g, length(g)));"
           "}";
}

// Central differences: each invocation computes a block of voxels, 2 along
// y by 4 along z, and reuses the values it has loaded: the block's own
// values are the y and z neighbours of the others, and a window of three
// slices slides along z. That takes a voxel from six image loads to four
// and a half, which are most of a voxel's time on llvmpipe. The block
// stays one voxel wide along x so that an invocation row still loads and
// stores its rows in order. Each voxel's arithmetic is as before, so the
// results are the same to the bit; blocks past an edge load 0 and their
// stores are dropped, as for any invocation there.
constexpr glm::ivec3 CentralDifferencesBlock{1, 2, 4};
constexpr glm::ivec3 CentralDifferencesLocalSize{64, 1, 2};

String CentralDifferencesSource(const char* qualifier) {
    const auto text = [](int n) { return std::to_string(n); };
    return GradientDeclarations(CentralDifferencesLocalSize, qualifier, "InputData", "OutputField", "") +
           "const int Rows = " + text(CentralDifferencesBlock.y) + ";"
           "const int Slices = " + text(CentralDifferencesBlock.z) + ";"
           "void main() {"
           " ivec3 first = InvocationVoxel() * ivec3(1, Rows, Slices);"
           " float below[Rows], here[Rows], above[Rows];"
           " for (int j = 0; j < Rows; ++j) {"
           "  below[j] = Value(first + ivec3(0, j, -1));"
           "  here[j] = Value(first + ivec3(0, j, 0));"
           " }"
           " for (int k = 0; k < Slices; ++k) {"
           "  for (int j = 0; j < Rows; ++j) above[j] = Value(first + ivec3(0, j, k + 1));"
           "  for (int j = 0; j < Rows; ++j) {"
           "   ivec3 p = first + ivec3(0, j, k);"
           "   float front = j > 0 ? here[j - 1] : Value(p - ivec3(0, 1, 0));"
           "   float back = j + 1 < Rows ? here[j + 1] : Value(p + ivec3(0, 1, 0));"
           "   vec3 g = -0.5 * vec3(Value(p + ivec3(1, 0, 0)) - Value(p - ivec3(1, 0, 0)), back - front,"
           "                        above[j] - below[j]);"
           "   imageStore(OutputField, p, vec4(g, length(g)));"
           "  }"
           "  below = here;"
           "  here = above;"
           " }"
           "}";
}

String SobelSource(const char* qualifier) {
    return GradientKernel(qualifier, "ImageData", "OutputTexture", "uniform vec3 Sobel[27];uniform float Scaling;",
                          " vec3 g = vec3(0.0);"
                          " for (int k = 0; k < 3; ++k)"
                          "  for (int j = 0; j < 3; ++j)"
                          "   for (int i = 0; i < 3; ++i)"
                          "    g += Sobel[9 * k + 3 * j + i] * Value(p + ivec3(i - 1, j - 1, k - 1));"
                          " g *= Scaling;");
}

String MagnitudeSource(const char* qualifier) {
    return String("#version 430\n") + KernelLocalSizeLayout + "layout (" + qualifier +
           ", binding = 0) readonly uniform image3D InputData;"
           "layout (r32f, binding = 1) writeonly uniform image3D OutputField;" + KernelVoxelSource +
           "void main() {"
           " ivec3 p = InvocationVoxel();"
           " imageStore(OutputField, p, vec4(imageLoad(InputData, p).a));"
           "}";
}

// The program for input's data format, or null when a volume is missing,
// the sizes differ or output's texture is not outputFormat.
const glComputeShader* ProgramFor(KernelVariants& variants, int channels, GLenum outputFormat,
                                  const BasicVolumeTexture::Pointer& input,
                                  const BasicVolumeTexture::Pointer& output) {
    if (!input || !output || input->dimensions != output->dimensions) return nullptr;
    if (DataFormatOf(output->GetTextureId()) != outputFormat) return nullptr;
    return variants.For(DataFormatOf(input->GetTextureId()), channels);
}

}  // namespace

const std::array<float, 81>& GLSLGradient::SobelTable() {
    static const std::array<float, 81> table = [] {
        constexpr std::array<float, 3> d = {-1.0f, 0.0f, 1.0f};
        constexpr std::array<float, 3> s = {1.0f, 2.0f, 1.0f};
        std::array<float, 81> entries{};
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    float* entry = &entries[std::size_t(9 * k + 3 * j + i) * 3];
                    entry[0] = d[i] * s[j] * s[k];
                    entry[1] = s[i] * d[j] * s[k];
                    entry[2] = s[i] * s[j] * d[k];
                }
        return entries;
    }();
    return table;
}

GLSLGradient::GLSLGradient()
    : centralDifferences_(CentralDifferencesLabel, GL_R32F, CentralDifferencesSource),
      sobel_(SobelLabel, GL_R32F, SobelSource) {
    static_cast<void>(centralDifferences_.For(GL_R32F, 1));
    static_cast<void>(sobel_.For(GL_R32F, 1));
}

GLSLGradient::~GLSLGradient() = default;

GLSLGradient& GLSLGradient::Instance() {
    static GLSLGradient instance;
    return instance;
}

bool GLSLGradient::RunCentralDifferences(const BasicVolumeTexture::Pointer& input,
                                         const BasicVolumeTexture::Pointer& output) {
    const glComputeShader* program = ProgramFor(centralDifferences_, 1, GL_RGBA32F, input, output);
    if (!program) return false;
    const GLenum format = DataFormatOf(input->GetTextureId());
    return RunKernel(program,
                     {{"InputData", input->GetTextureId(), format, GL_READ_ONLY},
                      {"OutputField", output->GetTextureId(), GL_RGBA32F, GL_WRITE_ONLY}},
                     {}, (input->dimensions + CentralDifferencesBlock - 1) / CentralDifferencesBlock,
                     CentralDifferencesLocalSize);
}

bool GLSLGradient::RunSobel(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output) {
    const glComputeShader* program = ProgramFor(sobel_, 1, GL_RGBA32F, input, output);
    if (!program) return false;
    const GLenum format = DataFormatOf(input->GetTextureId());
    return RunKernel(
        program,
        {{"ImageData", input->GetTextureId(), format, GL_READ_ONLY},
         {"OutputTexture", output->GetTextureId(), GL_RGBA32F, GL_WRITE_ONLY}},
        [](GLuint id) {
            glUniform3fv(glGetUniformLocation(id, "Sobel"), 27, SobelTable().data());
            glUniform1f(glGetUniformLocation(id, "Scaling"), SobelScaling);
        },
        input->dimensions, GradientLocalSize);
}

bool ComputeGradientCentralDifferences(const BasicVolumeTexture::Pointer& input,
                                       const BasicVolumeTexture::Pointer& output) {
    return GLSLGradient::Instance().RunCentralDifferences(input, output);
}

KernelVariants& MakeGradientMagnitudeProgram() {
    static KernelVariants variants("GLSLGradient::GradientMagnitude", GL_RGBA32F, MagnitudeSource);
    return variants;
}

bool ComputeGradientMagnitude(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output) {
    const glComputeShader* program = ProgramFor(MakeGradientMagnitudeProgram(), 4, GL_R32F, input, output);
    if (!program) return false;
    const GLenum format = DataFormatOf(input->GetTextureId());
    return RunKernel(program,
                     {{"InputData", input->GetTextureId(), format, GL_READ_ONLY},
                      {"OutputField", output->GetTextureId(), GL_R32F, GL_WRITE_ONLY}},
                     {}, input->dimensions);
}
