#include "filters/kernels/KernelVariants.h"

#include <utility>

#include "gl/compute/ComputeProgram.h"
#include "gl/compute/ImageFormat.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/textures/GLFormats.h"

KernelVariants::KernelVariants(String label, GLenum mainFormat, Source source)
    : label_(std::move(label)), mainFormat_(mainFormat), source_(std::move(source)) {}

KernelVariants::~KernelVariants() = default;

const glComputeShader* KernelVariants::For(GLenum inputFormat, int channels) {
    const GL::ImageFormat image = GL::ImageFormatOf(inputFormat);
    if (!image.qualifier || image.channels != channels) return nullptr;
    std::shared_ptr<glComputeShader>& program = programs_[inputFormat];
    if (!program) {
        const String label = inputFormat == mainFormat_ ? label_ : String(label_ + " " + image.qualifier);
        program = MakeComputeShader(source_(image.qualifier).c_str(), label);
    }
    return program.get();
}

GLenum DataFormatOf(GLuint texture) { return texture == 0 ? 0 : GL::GetTextureInternalFormat(texture); }
