#include "gui/textureviewer/ViewerPrograms.h"

#include <string>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/window/ThreadContract.h"

namespace ViewerPrograms {
namespace {

const char* const VertexSource = R"(#version 430 compatibility
out vec2 UV;
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    UV = gl_MultiTexCoord0.xy;
}
)";

// Depth is stored non-linearly; the grey is one minus the linear distance
// between the planes, so what is near shows bright. The two depth programs
// differ only in their sampler and how they read it.
std::string DepthSource(const char* sampler, const char* read) {
    return std::string("#version 430 compatibility\nlayout(binding = 0) uniform ") + sampler + R"( DepthBuffer;
uniform float zNear = 1.0;
uniform float zFar = 1024.0;
in vec2 UV;
out vec4 colour;
void main() {
    float depth = )" + read + R"(.r;
    float z_n = 2.0 * depth - 1.0;
    float linear = 2.0 * zNear / (zFar + zNear - z_n * (zFar - zNear));
    float c = 1.0 - linear;
    colour = vec4(c, c, c, 1.0);
}
)";
}

const char* const MultisampleColourSource = R"(#version 430 compatibility
layout(binding = 0) uniform sampler2DMS Buffer;
in vec2 UV;
out vec4 colour;
void main() {
    colour = texelFetch(Buffer, ivec2(vec2(textureSize(Buffer)) * UV), gl_SampleID);
}
)";

// Made and used on the main thread only; they live to the end of the
// process, when the context goes with them.
glShader* depthProgram = nullptr;
glShader* multisampleDepthProgram = nullptr;
glShader* multisampleColourProgram = nullptr;

glShader* ProgramOf(Kind kind) {
    switch (kind) {
        case Kind::Depth: return depthProgram;
        case Kind::MultisampleDepth: return multisampleDepthProgram;
        case Kind::MultisampleColour: return multisampleColourProgram;
    }
    return nullptr;
}

// 0 before Build or when the program failed to build.
GLuint Program(Kind kind) {
    const glShader* program = ProgramOf(kind);
    return program && program->IsLinked() ? program->GetProgram() : 0;
}

}  // namespace

void Build() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!depthProgram) {
        const std::string source = DepthSource("sampler2D", "texture(DepthBuffer, UV)");
        depthProgram = new glShader(VertexSource, "", source.c_str());
    }
    if (!multisampleDepthProgram) {
        const std::string source = DepthSource(
            "sampler2DMS", "texelFetch(DepthBuffer, ivec2(vec2(textureSize(DepthBuffer)) * UV), gl_SampleID)");
        multisampleDepthProgram = new glShader(VertexSource, "", source.c_str());
    }
    if (!multisampleColourProgram) multisampleColourProgram = new glShader(VertexSource, "", MultisampleColourSource);
}

bool Use(Kind kind, float zNear, float zFar) {
    const GLuint program = Program(kind);
    if (program == 0) return false;
    glUseProgram(program);
    CurrentProgramId = program;
    if (kind != Kind::MultisampleColour) {
        glUniform1f(glGetUniformLocation(program, "zNear"), zNear);
        glUniform1f(glGetUniformLocation(program, "zFar"), zFar);
    }
    return true;
}

void End() {
    glUseProgram(0);
    CurrentProgramId = 0;
}

}  // namespace ViewerPrograms
