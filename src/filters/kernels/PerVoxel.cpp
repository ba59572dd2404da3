#include "filters/kernels/PerVoxel.h"

#include <memory>
#include <utility>

#include "filters/kernels/AlignmentUniform.h"
#include "filters/kernels/KernelRun.h"
#include "filters/kernels/KernelVariants.h"
#include "filters/kernels/PerVoxelSources.h"
#include "foundation/logging/Log.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/compute/ImageFormat.h"
#include "gl/shaders/glComputeShader.h"

namespace {

std::optional<String>& FunctionNameOverride() {
    static std::optional<String> name;
    return name;
}

// The image qualifier of the volume's data texture; null without a texture
// or for a format no image reads.
const char* QualifierOf(const BasicVolumeTexture& volume) {
    return GL::ImageFormatOf(DataFormatOf(volume.GetTextureId())).qualifier;
}

bool IsOutputFor(const BasicVolumeTexture& input, const BasicVolumeTexture& output) {
    return output.dimensions == input.dimensions && DataFormatOf(output.GetTextureId()) == GL_R32F;
}

// Composed, built without a label and logged; released by the caller.
std::shared_ptr<glComputeShader> BuildProgram(PerVoxelKernel kernel, PerVoxelOperator code,
                                              const char* firstQualifier, const char* secondQualifier) {
    const std::optional<String>& override = FunctionNameOverride();
    const String functionName = override ? *override : PerVoxelFunctionName(code);
    auto program = MakeComputeShader(
        ComposePerVoxelSource(kernel, functionName, firstQualifier, secondQualifier).c_str(), "");
    Log(String("Compiled ") + PerVoxelKernelName(kernel) + " Properly: " + (program->IsLinked() ? "1" : "0"));
    return program;
}

bool RunOneTexture(PerVoxelKernel kernel, const BasicVolumeTexture::Pointer& input,
                   const BasicVolumeTexture::Pointer& output, PerVoxelOperator code,
                   const KernelUniforms& uniforms) {
    if (!input || !output || !IsOutputFor(*input, *output)) return false;
    const char* qualifier = QualifierOf(*input);
    if (!qualifier) return false;
    const auto program = BuildProgram(kernel, code, qualifier, "r32f");
    // RunKernel refuses a program that did not link.
    return RunKernel(program.get(),
                     {{"PrimeTexture", input->GetTextureId(), DataFormatOf(input->GetTextureId()), GL_READ_ONLY},
                      {"OutputTexture", output->GetTextureId(), GL_R32F, GL_WRITE_ONLY}},
                     uniforms, input->dimensions);
}

}  // namespace

bool ComputePerVoxel1(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output,
                      PerVoxelOperator code) {
    return RunOneTexture(PerVoxelKernel::OneTexture, input, output, code, {});
}

bool ComputePerVoxel1Arg(const BasicVolumeTexture::Pointer& input, float argument,
                         const BasicVolumeTexture::Pointer& output, PerVoxelOperator code) {
    return RunOneTexture(PerVoxelKernel::OneTextureArgument, input, output, code, [argument](GLuint program) {
        glUniform1f(glGetUniformLocation(program, "Argument"), argument);
    });
}

bool ComputePerVoxel2(const BasicVolumeTexture::Pointer& first, const BasicVolumeTexture::Pointer& second,
                      const BasicVolumeTexture::Pointer& output, PerVoxelOperator code) {
    if (!first || !second || !output || !IsOutputFor(*first, *output)) return false;
    const char* firstQualifier = QualifierOf(*first);
    const char* secondQualifier = QualifierOf(*second);
    if (!firstQualifier || !secondQualifier) return false;
    const auto program = BuildProgram(PerVoxelKernel::TwoTextures, code, firstQualifier, secondQualifier);
    return RunKernel(
        program.get(),
        {{"Prime1Texture", first->GetTextureId(), DataFormatOf(first->GetTextureId()), GL_READ_ONLY},
         {"Prime2Texture", second->GetTextureId(), DataFormatOf(second->GetTextureId()), GL_READ_ONLY},
         {"OutputTexture", output->GetTextureId(), GL_R32F, GL_WRITE_ONLY}},
        [&](GLuint id) { SetAlignmentUniform(id, "Alignment", *first, *second); }, first->dimensions);
}

ScopedPerVoxelFunctionName::ScopedPerVoxelFunctionName(String functionName) {
    FunctionNameOverride() = std::move(functionName);
}

ScopedPerVoxelFunctionName::~ScopedPerVoxelFunctionName() { FunctionNameOverride().reset(); }
