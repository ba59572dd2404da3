#include "volume/raycast/RayCastProgramTexts.h"

#include <string>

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

// What both mesh fragment programs know of a surface: its colour, normal and
// whether it lies on a side of the midline that is shown.
const char* const MeshSurfaceText = R"(
uniform bool Highlight;
uniform bool ShowLeftSide;
uniform bool ShowRightSide;
uniform float Opacity;
uniform vec4 MidlinePlane;
uniform vec4 SolidColor;
uniform mat4 PostClipMatrix = mat4(1.0);
in vec4 Warped;
in vec3 Normal;
bool OnShownSide() {
    float s = dot(PostClipMatrix * Warped, MidlinePlane);
    return Highlight || !((!ShowRightSide && s >= 0.0) || (!ShowLeftSide && s <= 0.0));
}
vec4 SurfaceColour() {
    return vec4(SolidColor.rgb, Opacity);
}
vec4 SurfaceNormal() {
    return vec4(normalize(Normal), 1.0);
}
)";

// Keeps the sides of the midline that are shown, then drops every fragment
// at or in front of the previous layer, so each pass keeps the next surface.
const std::string PeelFragmentText = std::string(R"(#version 430 compatibility
uniform sampler2D LastDepth;
uniform bool FirstPass = false;
)") + MeshSurfaceText + R"(
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oNormal;
void main() {
    if (!OnShownSide()) discard;
    if (!FirstPass) {
        float last = texelFetch(LastDepth, ivec2(gl_FragCoord.xy), 0).r;
        if (gl_FragCoord.z <= last) discard;
    }
    oColor = SurfaceColour();
    oNormal = SurfaceNormal();
}
)";
const char* const PeelFragmentSource = PeelFragmentText.c_str();

// Every fragment on a shown side goes to the front of its pixel's list, as
// long as the nodes last. The count goes on past the capacity, so the
// caller learns how many nodes the scene needs. Nothing is written to the
// framebuffer: every fragment is discarded, and a sample that still passes
// was drawn by another program.
const std::string FragmentListCaptureText = std::string(R"(#version 430 compatibility
layout(binding = 0, offset = 0) uniform atomic_uint FragmentCount;
layout(r32ui, binding = 0) uniform coherent uimage2D Heads;
layout(std430, binding = 0) writeonly buffer Links {
    uvec2 links[];
};
layout(std430, binding = 1) writeonly buffer Surfaces {
    vec4 surfaces[];
};
uniform uint Capacity;
)") + MeshSurfaceText + R"(
void main() {
    if (OnShownSide()) {
        uint index = atomicCounterIncrement(FragmentCount);
        if (index < Capacity) {
            surfaces[2u * index] = SurfaceColour();
            surfaces[2u * index + 1u] = SurfaceNormal();
            uint next = imageAtomicExchange(Heads, ivec2(gl_FragCoord.xy), index);
            links[index] = uvec2(floatBitsToUint(gl_FragCoord.z), next);
        }
    }
    discard;
}
)";
const char* const FragmentListCaptureSource = FragmentListCaptureText.c_str();

// The lists as the later passes read them, and how the peel orders the
// fragments of a pixel: by depth as the 24-bit depth image stores it, and
// among equal ones the fragment drawn first, as under GL_LESS. A list runs
// from the newest fragment to the oldest (End after the oldest), so a
// fragment met later in the walk goes before equal ones. A node's link
// holds its window depth as float bits and the index of the next node; its
// colour and normal lie apart, so that a walk reads only links.
const char* const FragmentOrderText = R"(
const uint End = 0xFFFFFFFFu;
layout(r32ui, binding = 0) uniform readonly uimage2D Heads;
layout(std430, binding = 0) readonly buffer Links {
    uvec2 links[];
};
uint Stored(float z) {
    return uint(round(clamp(z, 0.0, 1.0) * 16777215.0));
}
float DepthOf(uint node) {
    return uintBitsToFloat(links[node].x);
}
)";

// What a layer pass writes of the fragment it keeps.
const char* const LayerOutputText = R"(
layout(std430, binding = 1) readonly buffer Surfaces {
    vec4 surfaces[];
};
uniform sampler2D LastDepth;
uniform bool FirstLayer;
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oNormal;
float LastLayerDepth(ivec2 p) {
    return FirstLayer ? -1.0 : texelFetch(LastDepth, p, 0).r;
}
void Keep(uint node) {
    gl_FragDepth = DepthOf(node);
    oColor = surfaces[2u * node];
    oNormal = surfaces[2u * node + 1u];
}
)";

// The first four fragments of every pixel in the peel's order into an image
// of node indices (End past the list's end), so that the layers need not
// walk the lists again.
const std::string FragmentListSortText = std::string(R"(#version 430 compatibility
layout(rgba32ui, binding = 1) uniform writeonly uimage2D FirstFour;
)") + FragmentOrderText + R"(
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    uint stored[4] = uint[4](End, End, End, End);
    uint nodes[4] = uint[4](End, End, End, End);
    for (uint node = imageLoad(Heads, p).r; node != End;) {
        uvec2 link = links[node];
        uint s = Stored(uintBitsToFloat(link.x));
        uint n = node;
        for (int i = 0; i < 4; ++i) {
            if (s <= stored[i]) {
                uint t = stored[i];
                stored[i] = s;
                s = t;
                t = nodes[i];
                nodes[i] = n;
                n = t;
            }
        }
        node = link.y;
    }
    imageStore(FirstFour, p, uvec4(nodes[0], nodes[1], nodes[2], nodes[3]));
}
)";
const char* const FragmentListSortSource = FragmentListSortText.c_str();

// One peel layer from the sorted fragments, full screen: the first in the
// peel's order behind the previous layer, as the peel pass keeps it. A pixel
// whose four sorted fragments all lie at or in front of that layer (rare:
// surfaces that coincide) is handed on, through the deferred pixels, to the
// pass that walks its whole list. The walk is kept out of this program: a
// loop in it makes every pixel slower on a software rasteriser. A pixel
// without a list leaves on the cheaper load of its head; one with a list
// has at least its first sorted fragment.
const std::string FragmentListResolveText = std::string(R"(#version 430 compatibility
layout(rgba32ui, binding = 1) uniform readonly uimage2D FirstFour;
layout(binding = 0, offset = 0) uniform atomic_uint DeferredCount;
layout(std430, binding = 2) writeonly buffer DeferredPixels {
    uint deferredPixels[];
};
)") + FragmentOrderText + LayerOutputText + R"(
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    if (imageLoad(Heads, p).r == End) discard;
    float last = LastLayerDepth(p);
    uvec4 first = imageLoad(FirstFour, p);
    uint best = End;
    if (DepthOf(first.x) > last) best = first.x;
    else if (first.y == End) discard;
    else if (DepthOf(first.y) > last) best = first.y;
    else if (first.z == End) discard;
    else if (DepthOf(first.z) > last) best = first.z;
    else if (first.w == End) discard;
    else if (DepthOf(first.w) > last) best = first.w;
    if (best == End) {
        deferredPixels[atomicCounterIncrement(DeferredCount)] = uint(p.x) | (uint(p.y) << 16);
        discard;
    }
    Keep(best);
}
)";
const char* const FragmentListResolveSource = FragmentListResolveText.c_str();

// The deferred pixels of a layer, one point each.
const char* const DeferredPixelVertexSource = R"(#version 430 compatibility
layout(std430, binding = 2) readonly buffer DeferredPixels {
    uint deferredPixels[];
};
uniform vec2 ViewportSize;
flat out ivec2 pixel;
void main() {
    uint coded = deferredPixels[gl_VertexID];
    pixel = ivec2(coded & 0xFFFFu, coded >> 16);
    gl_Position = vec4((vec2(pixel) + 0.5) / ViewportSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A deferred pixel's layer from its whole list: the nearest fragment in the
// peel's order behind the previous layer.
const std::string DeferredPixelFragmentText = std::string(R"(#version 430 compatibility
flat in ivec2 pixel;
)") + FragmentOrderText + LayerOutputText + R"(
void main() {
    if (ivec2(gl_FragCoord.xy) != pixel) discard;
    float last = LastLayerDepth(pixel);
    uint best = End;
    uint bestStored = End;
    for (uint node = imageLoad(Heads, pixel).r; node != End;) {
        uvec2 link = links[node];
        float z = uintBitsToFloat(link.x);
        uint s = Stored(z);
        if (z > last && s <= bestStored) {
            bestStored = s;
            best = node;
        }
        node = link.y;
    }
    if (best == End) discard;
    Keep(best);
}
)";
const char* const DeferredPixelFragmentSource = DeferredPixelFragmentText.c_str();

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
