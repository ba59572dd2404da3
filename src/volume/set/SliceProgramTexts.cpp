#include "volume/set/SliceProgramTexts.h"

// The texts are laid out before compiling: a break goes after every
// semicolon and around every brace, so comments inside them hold neither.

// Both vertex stages carry each slot's texture coordinate through its
// texture matrix and keep the clip vertex, so user clip planes cut the slice.

const char* const CompareSliceVertexText = R"(#version 430 compatibility
uniform mat4x4 TextureMatrixA;
uniform mat4x4 TextureMatrixB;
out vec4 TexCoordA;
out vec4 TexCoordB;
void main() {
    TexCoordA = TextureMatrixA * gl_MultiTexCoord0;
    TexCoordB = TextureMatrixB * gl_MultiTexCoord0;
    gl_Position = ftransform();
    gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
}
)";

const char* const CompareSliceFragmentText = R"(#version 430 compatibility
layout(pixel_center_integer) in vec4 gl_FragCoord;
uniform ivec2 CheckerboardOffset = ivec2(0, 0);
uniform sampler3D VolumeA;
uniform sampler3D VolumeB;
uniform sampler2D TransferA;
uniform sampler2D TransferB;
uniform float ThresholdA;
uniform float ThresholdB;
in vec4 TexCoordA;
in vec4 TexCoordB;
layout(location = 0) out vec4 oColor;

// A voxel at or below the threshold leaves the background in its square.
vec4 SampleVolume(sampler3D volume, sampler2D transfer, vec4 L, float threshold) {
    float value = texture(volume, L.xyz).r;
    if (value <= threshold) discard;
    return texture(transfer, vec2(value, 0.5));
}

void main() {
    ivec2 s = ivec2(gl_FragCoord.xy + vec2(CheckerboardOffset)) / 75;
    if (s.x % 2 == s.y % 2)
        oColor = SampleVolume(VolumeA, TransferA, TexCoordA, ThresholdA);
    else
        oColor = SampleVolume(VolumeB, TransferB, TexCoordB, ThresholdB);
}
)";

// The tint of a rank depends only on the rank and the count, so the vertex
// stage works it out once per corner and hands it on flat; the fragment
// stage only samples and adds. Loops run to the program's array size and
// stop at the count, so the compiler can unroll them and every sampler is
// indexed by a constant.
//
// The spectrum runs from 780 nm for the first volume towards 380 nm; the
// bands from 510 to 645 nm mix blue with red or green. Users know their
// volumes by these colours, so the bands stay as they are.
const char* const BlendedSliceVertexText = R"(#version 430 compatibility
uniform int TextureCount = 1;
uniform mat4x4 TextureMatrix[zzz];
out vec4 TexCoord[zzz];
flat out vec4 Tint[zzz];

vec4 Spectral(float w) {
    vec4 c = vec4(1.0);
    if (w <= 380.0 || w >= 780.0) c.rgb = vec3(0.0, 0.0, 0.0);
    else if (w < 440.0) c.rgb = vec3((w - 440.0) / (380.0 - 440.0), 0.0, 1.0);
    else if (w < 490.0) c.rgb = vec3(0.0, (w - 440.0) / (490.0 - 440.0), 1.0);
    else if (w < 510.0) c.rgb = vec3(0.0, 1.0, (w - 510.0) / (490.0 - 510.0));
    else if (w < 580.0) c.rgb = vec3((w - 510.0) / (580.0 - 510.0), 0.0, 1.0);
    else if (w < 645.0) c.rgb = vec3(0.0, (w - 645.0) / (580.0 - 645.0), 1.0);
    else if (w <= 780.0) c.rgb = vec3(1.0, 0.0, 0.0);
    float factor = 0.0;
    if (w >= 380.0 && w < 420.0) factor = 0.3 + 0.7 * (w - 380.0) / (420.0 - 380.0);
    else if (w >= 420.0 && w < 700.0) factor = 1.0;
    else if (w >= 700.0 && w <= 780.0) factor = 0.3 + 0.7 * (780.0 - w) / (780.0 - 700.0);
    c.rgb = pow(clamp(c.rgb, 0.0, 1.0) * factor, vec3(0.75)) / float(TextureCount);
    return c;
}

void main() {
    for (int i = 0; i < zzz; ++i) {
        if (i >= TextureCount) break;
        TexCoord[i] = TextureMatrix[i] * gl_MultiTexCoord0;
        float w = (1.0 - float(i + 1) / float(TextureCount + 1)) * 400.0 + 380.0;
        Tint[i] = Spectral(w);
    }
    gl_Position = ftransform();
    gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
}
)";

const char* const BlendedSliceFragmentText = R"(#version 430 compatibility
uniform int TextureCount = 1;
uniform sampler3D Volume[zzz];
uniform sampler2D Transfer[zzz];
uniform float Threshold[zzz];
in vec4 TexCoord[zzz];
flat in vec4 Tint[zzz];
layout(location = 0) out vec4 oColor;

// A voxel at or below the threshold adds nothing, and the fragment stays.
// A select, not a branch: neighbouring fragments all take the same path.
vec4 SampleVolume(sampler3D volume, sampler2D transfer, vec4 L, float threshold) {
    float value = texture(volume, L.xyz).r;
    vec4 colour = texture(transfer, vec2(value, 0.5));
    return value <= threshold ? vec4(0.0) : colour;
}

void main() {
    oColor = vec4(0.0);
    for (int i = 0; i < zzz; ++i) {
        if (i >= TextureCount) break;
        oColor += Tint[i] * SampleVolume(Volume[i], Transfer[i], TexCoord[i], Threshold[i]);
    }
}
)";
