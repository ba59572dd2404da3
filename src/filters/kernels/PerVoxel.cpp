#include "filters/kernels/PerVoxel.h"

#include <memory>
#include <utility>

#include "filters/kernels/AlignmentUniform.h"
#include "filters/kernels/KernelRun.h"
#include "filters/registry/FilterTask.h"
#include "filters/kernels/KernelVariants.h"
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

// Built without a label and logged; released by the caller. Null when the
// source cannot be composed.
std::shared_ptr<glComputeShader> BuildProgram(PerVoxelKernel kernel, PerVoxelOperator code,
                                              const BasicVolumeTexture& first, const BasicVolumeTexture* second) {
    const String source = PerVoxelSourceFor(kernel, code, first, second);
    if (source.empty()) return nullptr;
    // Compiled with the render context: from a filter run's own thread, on
    // the main thread.
    std::shared_ptr<glComputeShader> program;
    OnFilterMainThread([&] { program = MakeComputeShader(source.c_str(), ""); });
    Log(String("Compiled ") + PerVoxelKernelName(kernel) + " Properly: " + (program->IsLinked() ? "1" : "0"));
    return program;
}

bool RunOneTexture(PerVoxelKernel kernel, const BasicVolumeTexture::Pointer& input,
                   const BasicVolumeTexture::Pointer& output, PerVoxelOperator code,
                   const KernelUniforms& uniforms) {
    if (!input || !output || !IsOutputFor(*input, *output)) return false;
    const auto program = BuildProgram(kernel, code, *input, nullptr);
    // RunKernel refuses a missing program and one that did not link.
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
    const auto program = BuildProgram(PerVoxelKernel::TwoTextures, code, *first, second.get());
    return RunKernel(
        program.get(),
        {{"Prime1Texture", first->GetTextureId(), DataFormatOf(first->GetTextureId()), GL_READ_ONLY},
         {"Prime2Texture", second->GetTextureId(), DataFormatOf(second->GetTextureId()), GL_READ_ONLY},
         {"OutputTexture", output->GetTextureId(), GL_R32F, GL_WRITE_ONLY}},
        [&](GLuint id) { SetAlignmentUniform(id, "Alignment", *first, *second); }, first->dimensions);
}

String PerVoxelSourceFor(PerVoxelKernel kernel, PerVoxelOperator code, const BasicVolumeTexture& first,
                         const BasicVolumeTexture* second) {
    const char* firstQualifier = QualifierOf(first);
    // The one-texture kernels declare no second input.
    const char* secondQualifier = "r32f";
    if (kernel == PerVoxelKernel::TwoTextures) secondQualifier = second ? QualifierOf(*second) : nullptr;
    if (!firstQualifier || !secondQualifier) return "";
    const std::optional<String>& override = FunctionNameOverride();
    const String functionName = override ? *override : PerVoxelFunctionName(code);
    return ComposePerVoxelSource(kernel, functionName, firstQualifier, secondQualifier);
}

ScopedPerVoxelFunctionName::ScopedPerVoxelFunctionName(String functionName) {
    FunctionNameOverride() = std::move(functionName);
}

ScopedPerVoxelFunctionName::~ScopedPerVoxelFunctionName() { FunctionNameOverride().reset(); }
