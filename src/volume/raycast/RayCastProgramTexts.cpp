#include "volume/raycast/RayCastProgramTexts.h"

// The texts are laid out before compiling: a break goes after every
// semicolon and around every brace, so comments inside them hold neither.

// A mesh vertex, displaced by its deformation volume when asked, carried
// through its alignment; the normal is handed on in the camera's frame.
const char* const PeelVertexSource = R"(#version 430 compatibility
uniform mat4 Alignment;
uniform sampler3D Displacement;
uniform vec3 VolumeSize;
uniform bool ShouldDisplace;
out vec4 Warped;
out vec3 Normal;
void main() {
    vec4 v = gl_Vertex;
    if (ShouldDisplace) {
        vec4 o = texture(Displacement, v.xyz / VolumeSize);
        v = vec4(v.xyz + o.xyz * VolumeSize, 1.0);
    }
    Warped = Alignment * v;
    Normal = normalize(transpose(mat3(gl_ModelViewMatrix)) * gl_NormalMatrix * gl_Normal);
    gl_Position = gl_ModelViewProjectionMatrix * Warped;
}
)";

// Keeps the sides of the midline that are shown, then drops every fragment
// at or in front of the previous layer, so each pass keeps the next surface.
const char* const PeelFragmentSource = R"(#version 430 compatibility
uniform sampler2D LastDepth;
uniform bool FirstPass = false;
uniform bool Highlight;
uniform bool ShowLeftSide;
uniform bool ShowRightSide;
uniform float Opacity;
uniform vec4 MidlinePlane;
uniform vec4 SolidColor;
uniform mat4 PostClipMatrix = mat4(1.0);
in vec4 Warped;
in vec3 Normal;
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oNormal;
void main() {
    float s = dot(PostClipMatrix * Warped, MidlinePlane);
    if (!Highlight && ((!ShowRightSide && s >= 0.0) || (!ShowLeftSide && s <= 0.0))) discard;
    if (!FirstPass) {
        float last = texelFetch(LastDepth, ivec2(gl_FragCoord.xy), 0).r;
        if (gl_FragCoord.z <= last) discard;
    }
    oColor = vec4(SolidColor.rgb, Opacity);
    oNormal = vec4(normalize(Normal), 1.0);
}
)";

// A corner of an occupied block, given in the volume's texture
// coordinates, carried into the scene and projected. Only depth counts.
const char* const BoundsVertexSource = R"(#version 430 compatibility
uniform mat4 PostClipMatrix = mat4(1.0);
uniform mat4 InvTextureAlignment;
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * (PostClipMatrix * InvTextureAlignment * gl_Vertex);
}
)";

const char* const BoundsFragmentSource = R"(#version 430 compatibility
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(1.0);
}
)";

const char* const ScreenQuadVertexSource = R"(#version 430 compatibility
out vec2 uv;
out mat3 worldRotationInverse;
void main() {
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    vec2 corner = corners[gl_VertexID];
    uv = corner * 0.5 + 0.5;
    worldRotationInverse = transpose(mat3(gl_ModelViewMatrix));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
