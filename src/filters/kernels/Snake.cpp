/*
 * Builds a compute kernel that moves a point from each voxel through a vector field and stores how
 * far it went. ComputeSnake checks the volumes first, then takes the program for the input's
 * format from MakeSnakeProgram's kept set and runs it over the input's size.
 */
#include "filters/kernels/Snake.h"

#include "filters/kernels/KernelRun.h"

namespace {

// The same numbers as the layout line in SnakeSource; the two must change together.
constexpr glm::ivec3 LocalSize{4, 4, 2};

// In a constant field (1, 0, 0) each step adds 0.1, so 512 steps give about (51.2, 0, 0) with
// length 51.2, as long as the point stays inside; once both corner samples lie outside, they read
// 0 and the point stops.
String SnakeSource(const char* qualifier) {
    return String("#version 430\n"
                  "layout (local_size_x = 4, local_size_y = 4, local_size_z = 2) in;"
                  "layout (") +
           qualifier +
           ", binding = 0) readonly uniform image3D InputVectorField;"
           "layout (rgba32f, binding = 1) writeonly uniform image3D OutputVectorField;"
           "void main() {"
           " ivec3 p = ivec3(gl_GlobalInvocationID);"
           " vec3 position = vec3(p);"
           " for (int step = 0; step < " + String(SnakeSteps) + "; ++step) {"
           "  vec3 lo = imageLoad(InputVectorField, ivec3(floor(position))).xyz;"
           "  vec3 hi = imageLoad(InputVectorField, ivec3(ceil(position))).xyz;"
           "  vec3 v = lo + (hi - lo) * fract(position);"
           "  position += v / 10.0;"
           " }"
           " vec3 d = position - vec3(p);"
           " imageStore(OutputVectorField, p, vec4(d, length(d)));"
           "}";
}

}  // namespace

KernelVariants& MakeSnakeProgram() {
    static KernelVariants variants("GLSLGradient::Snake", GL_RGBA32F, SnakeSource);
    return variants;
}

bool ComputeSnake(const BasicVolumeTexture::Pointer& input, const BasicVolumeTexture::Pointer& output) {
    if (!input || !output || input->dimensions != output->dimensions) return false;
    if (DataFormatOf(output->GetTextureId()) != GL_RGBA32F) return false;
    const GLenum format = DataFormatOf(input->GetTextureId());
    return RunKernel(MakeSnakeProgram().For(format, 4),
                     {{"InputVectorField", input->GetTextureId(), format, GL_READ_ONLY},
                      {"OutputVectorField", output->GetTextureId(), GL_RGBA32F, GL_WRITE_ONLY}},
                     {}, input->dimensions, LocalSize);
}
