#include "filters/kernels/KernelVariants.h"

#include <utility>

#include "filters/registry/FilterTask.h"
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
    // Built with the render context, and the map changed on its thread
    // only: a filter run on its own thread asks the main thread.
    const glComputeShader* found = nullptr;
    OnFilterMainThread([&] {
        std::shared_ptr<glComputeShader>& program = programs_[inputFormat];
        if (!program) {
            const String label = inputFormat == mainFormat_ ? label_ : String(label_ + " " + image.qualifier);
            program = MakeComputeShader(source_(image.qualifier).c_str(), label);
        }
        found = program.get();
    });
    return found;
}

GLenum DataFormatOf(GLuint texture) {
    if (texture == 0) return 0;
    GLenum format = 0;
    OnFilterMainThread([&] { format = GL::GetTextureInternalFormat(texture); });
    return format;
}
