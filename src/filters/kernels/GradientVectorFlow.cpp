/*
 * Smooths the Sobel gradient of a volume by repeated diffusion passes that hold it near the
 * original where that gradient is strong. The gradient stays fixed in one scratch volume while the
 * evolving field alternates between a second scratch volume and the output. Setup and release of
 * the scratch volumes run as main-thread steps around the passes.
 */
#include "filters/kernels/GradientVectorFlow.h"

#include <memory>

#include "filters/kernels/GLSLGradient.h"
#include "filters/kernels/KernelRun.h"
#include "filters/kernels/KernelVariants.h"
#include "filters/kernels/ScratchVolume.h"
#include "filters/registry/FilterTask.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/shaders/glComputeShader.h"

namespace {

// One explicit step per voxel: mu spreads the neighbours' vectors, and dot(g, g) pulls v back to
// g. With g = (0.5, 0, 0) and v and its neighbours all 0, the pull is 0.25 * 0.5, so next.x is
// 0.125. Where g is 0 only diffusion acts. Loads outside the volume give 0, which drains vectors
// at the faces.
constexpr const char* GradientVectorFlowSource =
    "#version 430\n"
    "layout (local_size_x = 8, local_size_y = 8, local_size_z = 4) in;"
    "layout (rgba32f, binding = 0) readonly uniform image3D InitialVectorField;"
    "layout (rgba32f, binding = 1) readonly uniform image3D InputVectorField;"
    "layout (rgba32f, binding = 2) writeonly uniform image3D OutputVectorField;"
    "uniform float mu;"
    "vec3 V(ivec3 q) { return imageLoad(InputVectorField, q).xyz; }"
    "void main() {"
    " ivec3 p = ivec3(gl_GlobalInvocationID);"
    " vec3 g = imageLoad(InitialVectorField, p).xyz;"
    " vec3 v = V(p);"
    " vec3 laplacian = V(p + ivec3(1, 0, 0)) + V(p - ivec3(1, 0, 0)) + V(p + ivec3(0, 1, 0))"
    "                + V(p - ivec3(0, 1, 0)) + V(p + ivec3(0, 0, 1)) + V(p - ivec3(0, 0, 1)) - 6.0 * v;"
    " vec3 next = v + mu * laplacian - dot(g, g) * (v - g);"
    " imageStore(OutputVectorField, p, vec4(next, length(next)));"
    "}";

}  // namespace

const glComputeShader* MakeGradientVectorFlowProgram() {
    // The static keeps ownership, so callers only borrow the pointer.
    static const std::shared_ptr<glComputeShader> program =
        MakeComputeShader(GradientVectorFlowSource, "GLSLGradient::GradientVectorFlow");
    return program.get();
}

bool ComputeGradientVectorFlow(const glComputeShader* program, const BasicVolumeTexture::Pointer& input,
                               const BasicVolumeTexture::Pointer& output, std::int64_t iterations, float mu) {
    const std::int64_t kept = AlternatingPassesKept(iterations);
    if (!input || !output || kept < 1 || input->dimensions != output->dimensions) return false;
    BasicVolumeTexture::Pointer field, working;
    bool ready = false;
    OnFilterMainThread([&] {
        // An early return here leaves ready false, which skips the passes but not the release
        // below.
        if (!program || !program->IsLinked() || DataFormatOf(output->GetTextureId()) != GL_RGBA32F) return;
        field = MakeScratchVolume(input, "Gradients", GL_RGBA32F);
        if (!field) return;
        {
            GLSLGradient gradient;
            if (!gradient.RunSobel(input, field)) return;
        }
        // Starting from a copy of the gradient makes v equal g in pass 1. The output needs no
        // initial contents, since pass 1 writes it before pass 2 reads it.
        working = MakeScratchVolume(field, ScratchNames::Working1, GL_RGBA32F);
        ready = working && CopyVolumeOnGpu(field, working);
    });

    const auto uniforms = [mu](GLuint id) { glUniform1f(glGetUniformLocation(id, "mu"), mu); };
    // The test of ready comes first because the lambda dereferences field and working, which may
    // be null after a failed setup.
    const bool done = ready && RunPassesInFrames(kept, [&](std::int64_t pass) {
        // Pass 1 reads W and writes the output, pass 2 the other way round:
        // an odd pass ends in the output.
        const bool intoOutput = pass % 2 == 1;
        const GLuint source = intoOutput ? working->GetTextureId() : output->GetTextureId();
        const GLuint target = intoOutput ? output->GetTextureId() : working->GetTextureId();
        return RunKernel(program,
                         {{"InitialVectorField", field->GetTextureId(), GL_RGBA32F, GL_READ_ONLY},
                          {"InputVectorField", source, GL_RGBA32F, GL_READ_ONLY},
                          {"OutputVectorField", target, GL_RGBA32F, GL_WRITE_ONLY}},
                         uniforms, input->dimensions);
    });
    // Released where their context is current.
    OnFilterMainThread([&] {
        field.reset();
        working.reset();
    });
    return done;
}
