/*
 * Builds one shared shader program on first use, from a vertex stage that places glyph quads and a
 * fragment stage that turns sampled distance into opacity.
 */
#include "gui/fonts/TextProgram.h"

#include "gl/shaders/glShader.h"

namespace {

const char* const kVertexSource = R"(#version 150 compatibility
#extension GL_ARB_explicit_attrib_location : require
layout(location = 0) in vec4 coords;
out vec2 tex_coords;
void main() {
    tex_coords = coords.zw;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(coords.x, coords.y, 0.0, 1.0);
}
)";

// With w at 0.1, distance 0.4 is discarded, 0.5 gives half opacity and 0.6 full. LitTexelBox
// relies on this edge and width when it trims quads.
const char* const kFragmentSource = R"(#version 430
layout(location = 0) uniform sampler2D tex;
layout(location = 1) uniform vec4 color;
in vec2 tex_coords;
out vec4 frag_color;
void main() {
    float distance = texture(tex, tex_coords).r;
    float w = fwidth(distance) / 2.0;
    float alpha = smoothstep(0.5 - w, 0.5 + w, distance);
    if (alpha <= 0.0) discard;
    frag_color = vec4(color.rgb, color.a * alpha);
}
)";

}  // namespace

glShader& TextProgram() {
    // Never deleted: nothing may call GL after the context is gone at exit.
    static glShader* const program = new glShader(kVertexSource, nullptr, kFragmentSource);
    return *program;
}
