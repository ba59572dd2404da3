#include "volume/RayMarchFloor.h"

#include <glm/gtc/type_ptr.hpp>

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

const char* const kFragmentSource = R"(#version 430 compatibility
in vec2 ndc;
out vec4 colour;
uniform mat4 inverseViewProjection;
uniform vec3 eye;
uniform mat4 worldToTexture;
uniform float ballRadius;
uniform float stepSize;
uniform float lowThreshold;
uniform sampler3D volume;
uniform sampler1D table;

float Value(vec3 p) { return texture(volume, p).r; }

void main() {
    vec4 far = inverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - eye);
    // The ray in texture coordinates, still counted in world units.
    vec3 origin = (worldToTexture * vec4(eye, 1.0)).xyz;
    vec3 along = mat3(worldToTexture) * direction;
    vec3 fromCentre = origin - vec3(0.5);
    float a = dot(along, along), b = dot(fromCentre, along);
    float c = dot(fromCentre, fromCentre) - ballRadius * ballRadius;
    float discriminant = b * b - a * c;
    colour = vec4(0.0);
    if (discriminant < 0.0) return;
    float root = sqrt(discriminant);
    float t = max((-b - root) / a, 0.0), end = (-b + root) / a;
    float light = 1.0;
    bool lit = false;
    vec3 texel = 1.0 / vec3(textureSize(volume, 0));
    for (; t < end && colour.a < 0.99; t += stepSize) {
        vec3 p = origin + t * along;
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

RayMarchFloor::RayMarchFloor(const float* voxels, int side, const std::vector<glm::vec4>& table)
    : program_(std::make_unique<glShader>(kVertexSource, "", kFragmentSource)) {
    glCreateTextures(GL_TEXTURE_3D, 1, &volume_);
    glTextureStorage3D(volume_, 1, GL_R32F, side, side, side);
    glTextureSubImage3D(volume_, 0, 0, 0, 0, side, side, side, GL_RED, GL_FLOAT, voxels);
    glTextureParameteri(volume_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(volume_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(volume_, wrap, GL_CLAMP_TO_EDGE);
    glCreateTextures(GL_TEXTURE_1D, 1, &table_);
    glTextureStorage1D(table_, 1, GL_RGBA32F, GLsizei(table.size()));
    glTextureSubImage1D(table_, 0, 0, GLsizei(table.size()), GL_RGBA, GL_FLOAT, table.data());
    glTextureParameteri(table_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(table_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(table_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glCreateVertexArrays(1, &vertexArray_);
}

RayMarchFloor::~RayMarchFloor() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteTextures(1, &table_);
    glDeleteTextures(1, &volume_);
}

bool RayMarchFloor::Ready() const { return program_->IsLinked(); }

void RayMarchFloor::Render(int width, int height, const glm::dmat4& viewProjection, const glm::dvec3& eye,
                           const glm::dmat4& worldToTexture, float ballRadius, float step, float lowThreshold) {
    const GLuint program = program_->GetProgram();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program);
    const glm::mat4 inverse(glm::inverse(viewProjection));
    const glm::mat4 toTexture(worldToTexture);
    const glm::vec3 eyeAt(eye);
    glUniformMatrix4fv(glGetUniformLocation(program, "inverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniformMatrix4fv(glGetUniformLocation(program, "worldToTexture"), 1, GL_FALSE, glm::value_ptr(toTexture));
    glUniform3fv(glGetUniformLocation(program, "eye"), 1, glm::value_ptr(eyeAt));
    glUniform1f(glGetUniformLocation(program, "ballRadius"), ballRadius);
    glUniform1f(glGetUniformLocation(program, "stepSize"), step);
    glUniform1f(glGetUniformLocation(program, "lowThreshold"), lowThreshold);
    glUniform1i(glGetUniformLocation(program, "volume"), 0);
    glUniform1i(glGetUniformLocation(program, "table"), 1);
    glBindTextureUnit(0, volume_);
    glBindTextureUnit(1, table_);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    glBindTextureUnit(1, 0);
    glBindTextureUnit(0, 0);
    glUseProgram(0);
}
