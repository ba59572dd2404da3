/*
 * Draws a picture of depth statistics by marching rays through a volume in a compute shader.
 * Source writes the shader text for one volume format, and programs_ supplies the program made
 * from it. Render checks both textures, reads their sizes and formats, and passes the matching
 * program, the two images and the uniforms to RunKernel.
 */
#include "tools/symmetry/GLSLSymmetryFinder.h"

#include <array>
#include <cmath>

#include "filters/kernels/KernelRun.h"
#include "gl/textures/GLFormats.h"

namespace {

// Must match the local sizes in the shader text. A picture 100 pixels wide takes 13 groups of 8,
// and the kernel's Resolution test drops the 4 invocations past the edge.
constexpr glm::ivec3 LocalSize{8, 8, 1};

// The sample is the voxel nearest to the ray point, 0 outside the volume
// (the image rules give 0 for loads out of bounds).
String Source(const char* qualifier) {
    // The qualifier goes into the layout because an image's format is fixed when the shader is
    // compiled. Pixels lie half a unit apart, so a 200-pixel width spans -50 to 49.5. The world
    // origin maps to voxel Dimensions / 2: for 100 voxels, floor(50 + 0.5) = 50. Once hits is
    // above 0, sum is above 0.15, so the divisions by them are defined.
    return String("#version 430\n"
                  "layout (local_size_x = 8, local_size_y = 8, local_size_z = 1) in;\n"
                  "layout (") +
           qualifier + R"(, binding = 0) readonly uniform image3D PrimeTexture;
layout (rgba32f, binding = 1) writeonly uniform image2D OutputTexture;
uniform ivec2 Resolution;
uniform ivec3 Dimensions;
uniform vec3 Spacing;
uniform vec2 ThetaPi;
uniform float CameraDistance;
void main() {
    ivec2 o = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(o, Resolution))) return;
    vec2 ab = vec2(o - Resolution / 2) / 2.0;
    float theta = ThetaPi.x;
    float phi = ThetaPi.y;
    vec3 eye = CameraDistance * vec3(sin(phi) * cos(theta), sin(phi) * sin(theta), cos(phi));
    vec3 d = normalize(vec3(0.0) - eye);
    vec3 u = normalize(cross(vec3(0.0, 1.0, 0.0), d));
    vec3 v = normalize(cross(d, u));
    vec3 point = eye + ab.x * u + ab.y * v;
    float maxDepth = 2.0 * CameraDistance;
    float weighted = 0.0;
    float first = maxDepth;
    float last = 0.0;
    float sum = 0.0;
    float hits = 0.0;
    vec3 centre = vec3(Dimensions) / 2.0;
    for (float depth = 0.0; depth < maxDepth; depth += 1.0) {
        point += d;
        ivec3 voxel = ivec3(floor(point / Spacing + centre + 0.5));
        float value = imageLoad(PrimeTexture, voxel).r;
        if (value <= 0.15) continue;
        first = min(first, depth);
        last = max(last, depth);
        weighted += depth * value;
        sum += value;
        hits += 1.0;
    }
    if (hits == 0.0) {
        imageStore(OutputTexture, o, vec4(0.0, 0.0, 0.0, 1.0));
        return;
    }
    weighted = weighted / sum / maxDepth;
    first /= maxDepth;
    last /= maxDepth;
    float average = sum / hits;
    float central = (last - first) / 2.0 - weighted;
    imageStore(OutputTexture, o, vec4(abs(central), weighted, average, 1.0));
}
)";
}

}  // namespace

GLSLSymmetryFinder::GLSLSymmetryFinder() : programs_("Symmetry Calc", GL_R32F, Source) {
    programs_.For(GL_R32F, 1);
}

// With 100 voxels a side and spacing 1 this gives 1.732 * 173.2 / 1.5 = 200, so rays run 400
// units. The product of the two lengths is at least the volume's diagonal, so the eye stays
// outside the volume at any angle; a divisor above 2 would lose that guarantee.
float GLSLSymmetryFinder::CameraDistance(const glm::vec3& spacing, const glm::ivec3& dimensions) {
    const float width = float(dimensions.x), height = float(dimensions.y), depth = float(dimensions.z);
    const float spacingLength = std::sqrt(spacing.x * spacing.x + spacing.y * spacing.y + spacing.z * spacing.z);
    return spacingLength * std::sqrt(width * width + height * height + depth * depth) / 1.5f;
}

bool GLSLSymmetryFinder::Render(GLuint volume, GLuint output, const glm::vec2& direction, const glm::vec3& spacing) {
    if (volume == 0 || output == 0) return false;
    const std::array<int, 3> volumeSize = GL::GetTextureSize(volume);
    const std::array<int, 3> outputSize = GL::GetTextureSize(output);
    for (int i = 0; i < 3; ++i)
        if (volumeSize[i] <= 0 || outputSize[i] <= 0) return false;
    const GLenum volumeFormat = DataFormatOf(volume);
    // The kernel declares its output rgba32f, and an image must be bound
    // with the format it is declared with.
    if (GL::GetTextureInternalFormat(output) != GL_RGBA32F) return false;
    const glm::ivec3 dimensions(volumeSize[0], volumeSize[1], volumeSize[2]);
    const glm::ivec2 resolution(outputSize[0], outputSize[1]);
    const float cameraDistance = CameraDistance(spacing, dimensions);
    return RunKernel(programs_.For(volumeFormat, 1),
                     {{"PrimeTexture", volume, volumeFormat, GL_READ_ONLY},
                      {"OutputTexture", output, GL_RGBA32F, GL_WRITE_ONLY}},
                     [&](GLuint program) {
                         glUniform2i(glGetUniformLocation(program, "Resolution"), resolution.x, resolution.y);
                         glUniform3i(glGetUniformLocation(program, "Dimensions"), dimensions.x, dimensions.y,
                                     dimensions.z);
                         glUniform3f(glGetUniformLocation(program, "Spacing"), spacing.x, spacing.y, spacing.z);
                         // x is θ and y is φ, both in radians, as the kernel passes them straight
                         // to sin and cos.
                         glUniform2f(glGetUniformLocation(program, "ThetaPi"), direction.x, direction.y);
                         glUniform1f(glGetUniformLocation(program, "CameraDistance"), cameraDistance);
                     },
                     {resolution.x, resolution.y, 1}, LocalSize);
}
