#include "filters/kernels/KernelRun.h"

#include "filters/registry/FilterTask.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/shaders/glComputeShader.h"

bool RunKernel(const glComputeShader* program, const std::vector<KernelImage>& images,
               const KernelUniforms& uniforms, const glm::ivec3& extent, const glm::ivec3& localSize) {
    // A program that failed to build would draw nothing and report success.
    if (!program || !program->IsLinked()) return false;
    for (const KernelImage& image : images)
        if (image.texture == 0) return false;
    const GLuint id = program->GetProgram();
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glUseProgram(id);
    for (std::size_t unit = 0; unit < images.size(); ++unit)
        glUniform1i(glGetUniformLocation(id, images[unit].uniform), GLint(unit));
    if (uniforms) uniforms(id);
    for (std::size_t unit = 0; unit < images.size(); ++unit) {
        const KernelImage& image = images[unit];
        glBindImageTexture(GLuint(unit), image.texture, 0, GL_TRUE, 0, image.access, image.format);
    }
    DispatchCompute(GroupsCovering(extent.x, localSize.x), GroupsCovering(extent.y, localSize.y),
                    GroupsCovering(extent.z, localSize.z));
    glUseProgram(0);
    glBindImageTextures(0, GLsizei(images.size()), nullptr);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    return true;
}

std::int64_t AlternatingPassesKept(std::int64_t count) {
    if (count < 1) return 0;
    return count % 2 == 1 ? count : count - 1;
}

bool RunPassesInFrames(std::int64_t count, const std::function<bool(std::int64_t pass)>& pass) {
    for (std::int64_t index = 1; index <= count; ++index) {
        bool passed = false;
        OnFilterMainThread([&] {
            passed = pass(index);
            // In the same step: the frame that follows shows the pass done.
            if (passed) ReportFilterProgress(double(index) / double(count));
        });
        if (!passed) return false;
    }
    return true;
}
