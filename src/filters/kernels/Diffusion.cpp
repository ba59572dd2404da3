/*
 * Runs an edge-stopping diffusion as a compute shader over a volume. The method code selects a
 * table entry whose function name is pasted into a shared kernel template, and Diffuse compiles
 * the result, copies the input into a scratch volume and lets the passes swap scratch and output
 * as source and target. The input itself is only read. Checks that need no OpenGL come first, then
 * one main-thread step prepares everything, the passes run only if that step succeeded, and a last
 * step releases the program and the scratch volume.
 */
#include "filters/kernels/Diffusion.h"

#include <algorithm>
#include <array>
#include <memory>

#include "filters/kernels/KernelRun.h"
#include "filters/kernels/KernelVariants.h"
#include "filters/kernels/ScalarTile.h"
#include "filters/kernels/ScratchVolume.h"
#include "filters/registry/FilterTask.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/shaders/glComputeShader.h"

namespace {

// The display text is matched when a method is looked up by name, while the function text must
// equal a function defined in the kernel source, or be empty.
struct MethodNames {
    const char* display;
    const char* function;
};

// Indexed by code; code 0 is also every code outside the table.
constexpr std::array<MethodNames, 7> Methods{{
    {"No Op", ""},
    {"Isotropic", "Isotropic"},
    {"Anisotropic (Exponential)", "Exponential"},
    {"Anisotropic (Quadratic)", "Quadratic"},
    {"Anisotropic (Charbonnier)", "Charbonnier"},
    {"Anisotropic (Tukey Biweight Norm)", "TukeyBiweight"},
    {"Anisotropic (Huber Min-Max)", "HuberMinMax"},
}};

// The range check is made on the signed value before the conversion to an index, so -1 and 7 both
// land on entry 0 instead of reading outside the table.
const MethodNames& NamesOf(DiffusionMethod method) {
    const int code = static_cast<int>(method);
    return code >= 0 && code < int(Methods.size()) ? Methods[std::size_t(code)] : Methods[0];
}

// Every function is defined and one is called. With the empty name (NoOp)
// each call becomes "(d, ik)", a comma expression worth ik. The neighbours
// come from a shared tile (ScalarTile.h).
const String& KernelSource() {
    // Only the version line ends in a newline, which the preprocessor needs; the literals after it
    // run together, so a // comment inside one would swallow what follows. The weighted difference
    // serves both as the function's argument and as the factor it scales. With Isotropic, unit
    // weights and Lambda 1, a voxel of 10 with one neighbour at 16 and five at 10 becomes 10 + 6 /
    // 6 = 11, the mean of its neighbours.
    static const String source =
        String("#version 430\n") + KernelLocalSizeLayout +
        "layout (r32f, binding = 0) readonly uniform image3D PrimeTexture;"
        "layout (r32f, binding = 1) writeonly uniform image3D OutputTexture;"
        "uniform vec3 VoxelWeights;"
        "uniform float Lambda;"
        "uniform float Kappa;"
        "float Isotropic(float d, float ik) { return 1.0; }"
        "float Exponential(float d, float ik) { return exp(-d * d * ik * ik); }"
        "float Quadratic(float d, float ik) { return 1.0 / (1.0 + d * d * ik * ik); }"
        "float Charbonnier(float d, float ik) { return 1.0 / sqrt(1.0 + d * d * ik * ik); }"
        "float TukeyBiweight(float d, float ik) {"
        " float s = Kappa * sqrt(2.0);"
        " if (abs(d) < s) { float r = d / s; return 0.5 * (1.0 - r * r) * (1.0 - r * r); }"
        " return 0.0;"
        "}"
        "float HuberMinMax(float d, float ik) { return abs(d) < Kappa ? ik : 1.0 / abs(d); }" +
        ScalarTileDeclarations() + "void main() {" + ScalarTileFill("PrimeTexture") +
        " float v = TileValue(l);"
        " float lt = (TileValue(l + ivec3(1, 0, 0)) - v) * VoxelWeights.x;"
        " float rt = (TileValue(l - ivec3(1, 0, 0)) - v) * VoxelWeights.x;"
        " float fr = (TileValue(l + ivec3(0, 1, 0)) - v) * VoxelWeights.y;"
        " float bk = (TileValue(l - ivec3(0, 1, 0)) - v) * VoxelWeights.y;"
        " float up = (TileValue(l + ivec3(0, 0, 1)) - v) * VoxelWeights.z;"
        " float dn = (TileValue(l - ivec3(0, 0, 1)) - v) * VoxelWeights.z;"
        " float ik = 1.0 / Kappa;"
        " float value = Diffusion_Function(lt, ik) * lt + Diffusion_Function(rt, ik) * rt"
        "             + Diffusion_Function(fr, ik) * fr + Diffusion_Function(bk, ik) * bk"
        "             + Diffusion_Function(up, ik) * up + Diffusion_Function(dn, ik) * dn;"
        " imageStore(OutputTexture, ivec3(gl_GlobalInvocationID), vec4(v + Lambda * value / 6.0));"
        "}";
    return source;
}

}  // namespace

String DiffusionMethodName(DiffusionMethod method) { return NamesOf(method).display; }

String DiffusionFunctionName(DiffusionMethod method) { return NamesOf(method).function; }

// The comparison is exact, and the position in the table becomes the code, so the table's order
// must match the enum's values.
DiffusionMethod DiffusionMethodFromName(const String& name) {
    for (std::size_t code = 0; code < Methods.size(); ++code)
        if (name == Methods[code].display) return static_cast<DiffusionMethod>(code);
    return DiffusionMethod::NoOp;
}

// Decided by function name, so renaming a table entry means changing it here as well. The empty
// name counts as dividing, because its comma expression yields ik itself.
bool DiffusionDividesByKappa(DiffusionMethod method) {
    const String function = DiffusionFunctionName(method);
    return function != "Isotropic" && function != "TukeyBiweight";
}

// Spacings of (0.5, 0.5, 2) give weights (4, 4, 1). The function sees weighted differences, so a
// step of 10 along x is measured against Kappa as 40. Each spacing must be above 0.
glm::vec3 DiffusionVoxelWeights(const glm::dvec3& spacing) {
    const double largest = std::max({spacing.x, spacing.y, spacing.z});
    return glm::vec3(float(largest / spacing.x), float(largest / spacing.y), float(largest / spacing.z));
}

String DiffusionKernelSource(DiffusionMethod method) {
    return KernelSource().ReplaceAll("Diffusion_Function", DiffusionFunctionName(method));
}

bool GLSLDiffusion::Diffuse(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output,
                            DiffusionMethod method, int iterations, float lambda, float kappa) {
    // An odd number of passes is needed for the last one to end in the output: 4 requested
    // iterations run as 3.
    const std::int64_t kept = AlternatingPassesKept(iterations);
    if (!input || !output || kept < 1 || input->dimensions != output->dimensions) return false;
    // Written as a negated comparison so that a NaN Kappa is refused as well.
    if (DiffusionDividesByKappa(method) && !(kappa > 0.0f)) return false;
    std::shared_ptr<glComputeShader> program;
    BasicVolumeTexture::Pointer working;
    bool ready = false;
    // An early return leaves ready false, which is what keeps the passes below from starting. The
    // output has not been written at that point.
    OnFilterMainThread([&] {
        if (DataFormatOf(output->GetTextureId()) != GL_R32F) return;
        program = MakeComputeShader(DiffusionKernelSource(method).c_str(), "Diffusion");
        if (!program || !program->IsLinked()) return;
        // The kernel declares both images as r32f, so the scratch volume has that format whatever
        // the input's is, and the copy fills it before pass 1 reads it.
        working = MakeScratchVolume(input, ScratchNames::Working1, GL_R32F);
        ready = working && CopyVolumeOnGpu(input, working);
    });

    const glm::vec3 weights = DiffusionVoxelWeights(input->spacing);
    const auto uniforms = [&](GLuint id) {
        glUniform3f(glGetUniformLocation(id, "VoxelWeights"), weights.x, weights.y, weights.z);
        glUniform1f(glGetUniformLocation(id, "Lambda"), lambda);
        glUniform1f(glGetUniformLocation(id, "Kappa"), kappa);
    };
    // The check of ready comes first because the pass body uses program and working without
    // testing them. With 3 kept passes the targets are output, working, output.
    const bool done = ready && RunPassesInFrames(kept, [&](std::int64_t pass) {
        // Pass 1 reads the working copy and writes the output, pass 2 the
        // other way round: an odd pass ends in the output.
        const bool intoOutput = pass % 2 == 1;
        const GLuint source = intoOutput ? working->GetTextureId() : output->GetTextureId();
        const GLuint target = intoOutput ? output->GetTextureId() : working->GetTextureId();
        return RunKernel(program.get(),
                         {{"PrimeTexture", source, GL_R32F, GL_READ_ONLY}, {"OutputTexture", target, GL_R32F, GL_WRITE_ONLY}},
                         uniforms, input->dimensions);
    });
    // Released where their context is current.
    OnFilterMainThread([&] {
        // Reached after a failed preparation too, when either pointer may still be empty;
        // resetting an empty one does nothing.
        program.reset();
        working.reset();
    });
    return done;
}
