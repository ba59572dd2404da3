/*
 * Marches one ray per pixel through a 3D texture in a fragment shader and can report how many
 * samples that took. The constructor compiles two programs from one source and uploads the voxels
 * and colour table once. Render and CountSamples both go through Draw with a different program, so
 * the count describes the same marching as the plain frame. The textures, buffer and vertex array
 * are shared by both paths, and construction, drawing and destruction need a current OpenGL
 * context that owns them.
 */
#include "volume/RayMarchFloor.h"

#include <glm/gtc/type_ptr.hpp>

#include <string>

#include "gl/shaders/glShader.h"

namespace {

// The full-window quad from the vertex index alone.
const char* const kVertexSource = R"(#version 430 compatibility
out vec2 ndc;
void main() {
    ndc = vec2((gl_VertexID & 1) * 2.0 - 1.0, (gl_VertexID >> 1) * 2.0 - 1.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

// COUNT_SAMPLES is defined in the counting variant only: an atomic add per
// sample costs more than the sample itself.
const char* const kFragmentSource = R"(
in vec2 ndc;
out vec4 colour;
uniform mat4 inverseViewProjection;
uniform vec3 eye;
uniform mat4 worldToTexture;
uniform float ballRadius;
uniform bool cube;
uniform float stepSize;
uniform float lowThreshold;
uniform sampler3D volume;
uniform sampler1D table;
#ifdef COUNT_SAMPLES
layout(binding = 0, offset = 0) uniform atomic_uint samples;
#endif

float Value(vec3 p) { return texture(volume, p).r; }

void main() {
    vec4 far = inverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - eye);
    // The ray in texture coordinates, still counted in world units.
    vec3 origin = (worldToTexture * vec4(eye, 1.0)).xyz;
    vec3 along = mat3(worldToTexture) * direction;
    colour = vec4(0.0);
    float t, end;
    if (cube) {
        vec3 low = (vec3(0.5 - ballRadius) - origin) / along, high = (vec3(0.5 + ballRadius) - origin) / along;
        vec3 near = min(low, high), far = max(low, high);
        t = max(max(near.x, max(near.y, near.z)), 0.0);
        end = min(far.x, min(far.y, far.z));
        if (end <= t) return;
    } else {
        vec3 fromCentre = origin - vec3(0.5);
        float a = dot(along, along), b = dot(fromCentre, along);
        float c = dot(fromCentre, fromCentre) - ballRadius * ballRadius;
        float discriminant = b * b - a * c;
        if (discriminant < 0.0) return;
        float root = sqrt(discriminant);
        t = max((-b - root) / a, 0.0);
        end = (-b + root) / a;
    }
    float light = 1.0;
    bool lit = false;
    vec3 texel = 1.0 / vec3(textureSize(volume, 0));
    for (; t < end && colour.a < 0.99; t += stepSize) {
        vec3 p = origin + t * along;
#ifdef COUNT_SAMPLES
        atomicCounterIncrement(samples);
#endif
        float value = Value(p);
        if (value < lowThreshold) continue;
        vec4 sampleColour = texture(table, value);
        if (!lit) {
            vec3 gradient = vec3(Value(p + vec3(texel.x, 0, 0)) - Value(p - vec3(texel.x, 0, 0)),
                                 Value(p + vec3(0, texel.y, 0)) - Value(p - vec3(0, texel.y, 0)),
                                 Value(p + vec3(0, 0, texel.z)) - Value(p - vec3(0, 0, texel.z)));
            float size = length(gradient);
            light = size > 0.0 ? 0.3 + 0.7 * abs(dot(gradient / size, along / length(along))) : 1.0;
            lit = true;
        }
        colour.rgb += (1.0 - colour.a) * sampleColour.a * sampleColour.rgb;
        colour.a += (1.0 - colour.a) * sampleColour.a;
    }
    colour.rgb *= light;
}
)";

}  // namespace

std::unique_ptr<glShader> MakeProgram(bool counting) {
    // GLSL wants #version ahead of everything but comments and blanks, so the shared source
    // carries none and the define is slotted in between.
    const std::string fragment = std::string("#version 430 compatibility\n") +
                                 (counting ? "#define COUNT_SAMPLES\n" : "") + kFragmentSource;
    return std::make_unique<glShader>(kVertexSource, "", fragment.c_str());
}

RayMarchFloor::RayMarchFloor(const float* voxels, int side, const std::vector<glm::vec4>& table)
    : program_(MakeProgram(false)), countingProgram_(MakeProgram(true)) {
    glCreateTextures(GL_TEXTURE_3D, 1, &volume_);
    // One level of 32-bit floats, with storage fixed for the object's life: side 512 takes 512
    // MiB.
    glTextureStorage3D(volume_, 1, GL_R32F, side, side, side);
    glTextureSubImage3D(volume_, 0, 0, 0, 0, side, side, side, GL_RED, GL_FLOAT, voxels);
    glTextureParameteri(volume_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(volume_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The gradient reads one texel to either side of a sample. At a face of a cube of radius 0.5
    // that falls outside 0 to 1, and clamping repeats the edge voxel where wrapping would fetch
    // the opposite face.
    for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(volume_, wrap, GL_CLAMP_TO_EDGE);
    glCreateTextures(GL_TEXTURE_1D, 1, &table_);
    glTextureStorage1D(table_, 1, GL_RGBA32F, GLsizei(table.size()));
    glTextureSubImage1D(table_, 0, 0, GLsizei(table.size()), GL_RGBA, GL_FLOAT, table.data());
    // Linear filtering blends neighbouring entries: with 256 texels, value 0.5 lands at 0.5 * 256
    // - 0.5 = 127.5, midway between entries 127 and 128.
    glTextureParameteri(table_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(table_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(table_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // Stays without attributes, since the vertex shader derives the corners from gl_VertexID.
    glCreateVertexArrays(1, &vertexArray_);
    glCreateBuffers(1, &counter_);
    // The storage is immutable, so GL_DYNAMIC_STORAGE_BIT is what permits the reset by
    // glNamedBufferSubData before each count.
    glNamedBufferStorage(counter_, sizeof(GLuint), nullptr, GL_DYNAMIC_STORAGE_BIT | GL_MAP_READ_BIT);
}

RayMarchFloor::~RayMarchFloor() {
    glDeleteBuffers(1, &counter_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteTextures(1, &table_);
    glDeleteTextures(1, &volume_);
}

// Requires both programs, even for a caller that only uses Render. Draw does not check this
// itself.
bool RayMarchFloor::Ready() const { return program_->IsLinked() && countingProgram_->IsLinked(); }

void RayMarchFloor::Render(const Frame& frame) { Draw(*program_, frame); }

// Samples below lowThreshold count too, as the shader increments before that test; the gradient's
// six fetches do not, and rays that miss the shape add nothing. The counter has 32 bits, so at
// 1920 x 1080 it holds an average of about 2071 samples a pixel.
std::uint64_t RayMarchFloor::CountSamples(const Frame& frame) {
    const GLuint zero = 0;
    glNamedBufferSubData(counter_, 0, sizeof zero, &zero);
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, counter_);
    Draw(*countingProgram_, frame);
    // Shader increments are not automatically visible to later buffer reads; the update bit orders
    // them before the glGetNamedBufferSubData below, which then waits for the draw to finish.
    glMemoryBarrier(GL_ATOMIC_COUNTER_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    GLuint count = 0;
    glGetNamedBufferSubData(counter_, 0, sizeof count, &count);
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, 0);
    return count;
}

// Overwrites the whole viewport, with zero where a ray misses, so no clear is needed first. The
// viewport stays changed and depth test and blending stay off afterwards.
void RayMarchFloor::Draw(const glShader& shader, const Frame& frame) {
    const int width = frame.width, height = frame.height;
    const GLuint program = shader.GetProgram();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program);
    // Inverted in double precision and only then narrowed to float, which loses less than
    // inverting a narrowed matrix.
    const glm::mat4 inverse(glm::inverse(frame.viewProjection));
    const glm::mat4 toTexture(frame.worldToTexture);
    const glm::vec3 eyeAt(frame.eye);
    glUniformMatrix4fv(glGetUniformLocation(program, "inverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniformMatrix4fv(glGetUniformLocation(program, "worldToTexture"), 1, GL_FALSE, glm::value_ptr(toTexture));
    glUniform3fv(glGetUniformLocation(program, "eye"), 1, glm::value_ptr(eyeAt));
    glUniform1f(glGetUniformLocation(program, "ballRadius"), frame.radius);
    glUniform1i(glGetUniformLocation(program, "cube"), frame.shape == Shape::Cube);
    // World units work here because the shader leaves the transformed direction unnormalised: with
    // a volume 100 units wide, a ray through the centre of a ball of radius 0.5 spans t = 100, so
    // step 0.5 gives about 200 samples. It must be positive for the march to advance.
    glUniform1f(glGetUniformLocation(program, "stepSize"), frame.step);
    glUniform1f(glGetUniformLocation(program, "lowThreshold"), frame.lowThreshold);
    glUniform1i(glGetUniformLocation(program, "volume"), 0);
    glUniform1i(glGetUniformLocation(program, "table"), 1);
    glBindTextureUnit(0, volume_);
    glBindTextureUnit(1, table_);
    glBindVertexArray(vertexArray_);
    // Vertices 0 to 3 become (-1,-1), (1,-1), (-1,1), (1,1), two triangles that fill the viewport.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTextureUnit(1, 0);
    glBindTextureUnit(0, 0);
    glUseProgram(0);
}
