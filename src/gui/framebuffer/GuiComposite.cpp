#include "gui/framebuffer/GuiComposite.h"

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/window/ThreadContract.h"

namespace {

// No vertex data: the strip's corners and texture coordinates come from the
// vertex number, so the composite needs no buffer of its own.
const char* const kVertexSource = R"(#version 430 compatibility
out vec2 v_texCoord;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    v_texCoord = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFragmentSource = R"(#version 430 compatibility
layout(binding = 0) uniform sampler2DMS u_framebufferTexture;
layout(location = 1) uniform int Samples;
layout(location = 2) uniform bool use_gamma;
layout(location = 3) uniform float u_exposure;
layout(location = 4) uniform float u_gamma;
in vec2 v_texCoord;
out vec4 fragColor;
void main() {
    ivec2 texel = ivec2(v_texCoord * vec2(textureSize(u_framebufferTexture)));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < Samples; ++i) sum += texelFetch(u_framebufferTexture, texel, i);
    vec4 average = sum / float(max(Samples, 1));
    if (average.a == 0.0) discard;
    if (use_gamma) {
        vec3 mapped = vec3(1.0) - exp2(-average.rgb * u_exposure);
        fragColor = vec4(pow(mapped, vec3(1.0 / u_gamma)), average.a);
    } else {
        fragColor = average;
    }
}
)";

constexpr GLint kSamplesLocation = 1;
constexpr GLint kUseGammaLocation = 2;
constexpr GLint kExposureLocation = 3;
constexpr GLint kGammaLocation = 4;

glShader* program = nullptr;

}  // namespace

namespace GuiComposite {

void Build() {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    // Made on the main thread only, so a plain pointer needs no guard; it
    // lives to the end of the process, when the context goes with it.
    if (!program) program = new glShader(kVertexSource, "", kFragmentSource);
}

GLuint Program() { return program ? program->GetProgram() : 0; }

void Draw(GLuint multisampleTexture, std::int32_t samples) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    Build();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, multisampleTexture);
    glUseProgram(program->GetProgram());
    CurrentProgramId = program->GetProgram();
    glUniform1i(kSamplesLocation, samples);
    glUniform1i(kUseGammaLocation, GL_FALSE);
    glUniform1f(kExposureLocation, 1.0f);
    glUniform1f(kGammaLocation, 2.2f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glUseProgram(0);
    CurrentProgramId = 0;
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
}

}  // namespace GuiComposite
