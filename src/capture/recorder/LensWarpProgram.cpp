/*
 * Holds the shader pair that warps a texture radially and compiles it into a program.
 */
#include "capture/recorder/LensWarpProgram.h"

#include "gl/shaders/glShader.h"

namespace {

// Positions pass through untouched, so the caller gives clip coordinates and no matrix applies.
const char* const kVertexSource = R"(#version 430 compatibility
out vec2 TexCoords;
void main() {
    TexCoords = gl_MultiTexCoord0.xy;
    gl_Position = gl_Vertex;
}
)";

// With centre 0.5, ScaleIn 2.5, Scale 0.4 and parameters (1, 0.22, 0.24), x = 0.9 at centre height
// gives theta 1, factor 1.46 and 1.084: outside, so black.
const char* const kFragmentSource = R"(#version 430 compatibility
layout(binding = 0) uniform sampler2D u_framebufferTexture;
uniform vec2 LensCenter;
uniform vec2 Scale;
uniform vec2 ScaleIn;
uniform vec3 HmdWarpParam;
in vec2 TexCoords;
out vec4 fragColor;
void main() {
    vec2 theta = (TexCoords - LensCenter) * ScaleIn;
    float rSq = theta.x * theta.x + theta.y * theta.y;
    vec2 theta1 = theta * (HmdWarpParam.x + HmdWarpParam.y * rSq + HmdWarpParam.z * rSq * rSq);
    vec2 tc = LensCenter + Scale * theta1;
    if (clamp(tc, vec2(0.0), vec2(1.0)) == tc)
        fragColor = texture(u_framebufferTexture, tc);
    else
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

}  // namespace

std::shared_ptr<glShader> MakeLensWarpProgram() {
    return std::make_shared<glShader>(kVertexSource, nullptr, kFragmentSource);
}
