/*
 * Holds the GLSL for two full-screen passes and builds the source of the first from a variant. The
 * ray-cast pass writes colour, normal and depth, the three images the lighting pass samples to
 * shade its pixels. In the ray-cast body, main takes the ray's ends from OctreeDepths, steps to
 * the first sample inside a threshold band, halves that last step five times (to 1/32 of StepSize)
 * and hands the rest of the ray to March. The functions share globals: cur and coordinate must
 * move together, so MoveTo has to run again after main changes cur alone, before March samples
 * anything.
 */
#include "volume/raycast/RayCastProgramTexts.h"

#include <string>

#include "volume/raycast/RayCastOccupancy.h"

// Per-pixel values live in plain variables, or in arrays read only with
// indices known when compiling (the unrolled volume loops): an array indexed
// by a variable becomes a gather per element on a driver that runs the
// pixels of a vector together.
// The mesh layers' sampler arrays are read with constant indices (the
// helpers' if chains): the layer a ray merges next differs from pixel to
// pixel, and a sampler index that differs between invocations is undefined.

// Marches the ray between the bounds of the occupied blocks, clipped by the
// clip plane and the near plane, finds the first surface (refined on volume
// 0), composites front to back from the last bound volume down and merges
// the mesh layers by their distance from the eye.
//
// The number of volumes, pre-integration and the gradient's part in the
// opacity are constants of the program (RayCastFragmentText): llvmpipe runs
// both sides of every branch under a mask, so a branch on a uniform would
// still fetch the other side's textures at every sample, and a volume loop
// of constant length unrolls to constant sampler indices. Along the ray each
// volume's texture coordinate moves by a constant step instead of being
// transformed anew per sample, and runs of samples in cells of the
// occupancy grid where no volume can contribute are leapt over at once.
const char* const RayCastFragmentBody = R"(
uniform sampler2D Depths[4];
uniform sampler2D Colors[4];
uniform sampler2D Normals[4];
uniform sampler2D OctreeDepths[2];
uniform sampler3D Greys[4];
uniform sampler3D Gradients[4];
uniform sampler3D Masks[4];
uniform sampler2D TF[4];
uniform sampler3D Occupancy;
uniform mat4 InvTextureAlignment[4];
uniform float Threshold[4];
uniform float ThresholdHigh[4];
uniform vec3 EyePosition;
uniform vec2 ScaledWindowSize;
uniform float StepSize;
uniform bool UseLuminance = true;
uniform float NormalGradientInfluence = 0.05;
uniform bool UseStipple = false;
uniform float GlobalOpacity = 1.0;
uniform bool UseConfocal = true;
uniform float Confocal = 10.0;
uniform bool UseNearPlane = false;
uniform vec3 NearPlaneNormal;
uniform vec3 NearPlanePosition;
uniform bool InsideVolume;
uniform mat4 PostClipMatrix = mat4(1.0);
uniform int ClipPlaneCount;
uniform vec3 ClipPlaneNormal;
uniform vec3 ClipPlanePosition;
uniform bool ClipSphereActive;
uniform vec4 ClipSphere;
in vec2 uv;
in mat3 worldRotationInverse;
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oNormal;

const float NoLayer = 3.0e38;
mat4 toTexture[4];
vec4 cur;
vec4 step;
vec3 coordinate[4];
vec3 coordinateStep[4];
vec4 colour = vec4(0.0);
vec4 normal = vec4(0.0);
float fragmentDepth = 1.0;
int nextLayer = 0;
float pendingDistance = NoLayer;

vec4 PositionFromDepth(float d) {
    vec4 clip = vec4(uv * ScaledWindowSize * 2.0 - 1.0, 2.0 * d - 1.0, 1.0);
    vec4 p = gl_ProjectionMatrixInverse * clip;
    p = p / p.w;
    vec3 x = (gl_ModelViewMatrixInverse * p).xyz;
    return vec4(x, distance(x, EyePosition));
}

float WindowDepth(vec3 x) {
    vec4 c = gl_ModelViewProjectionMatrix * vec4(x, 1.0);
    return 0.5 * c.z / c.w + 0.5;
}

float LayerDepth(int k) {
    if (k == 0) return textureLod(Depths[0], uv, 0.0).r;
    if (k == 1) return textureLod(Depths[1], uv, 0.0).r;
    if (k == 2) return textureLod(Depths[2], uv, 0.0).r;
    return textureLod(Depths[3], uv, 0.0).r;
}

vec4 LayerColour(int k) {
    if (k == 0) return textureLod(Colors[0], uv, 0.0);
    if (k == 1) return textureLod(Colors[1], uv, 0.0);
    if (k == 2) return textureLod(Colors[2], uv, 0.0);
    return textureLod(Colors[3], uv, 0.0);
}

vec4 LayerNormal(int k) {
    if (k == 0) return textureLod(Normals[0], uv, 0.0);
    if (k == 1) return textureLod(Normals[1], uv, 0.0);
    if (k == 2) return textureLod(Normals[2], uv, 0.0);
    return textureLod(Normals[3], uv, 0.0);
}

vec3 Coordinate(int t, vec3 x) {
    return (toTexture[t] * vec4(x, 1.0)).xyz;
}

float SampleAt(int t, vec3 c) {
    return textureLod(Masks[t], c, 0.0).r > 0.5 ? textureLod(Greys[t], c, 0.0).r : 0.0;
}

vec4 Transfer(int t, vec2 at) {
    return textureLod(TF[t], at, 0.0);
}

bool Outside(int t, float value) {
    return value < Threshold[t] || value > ThresholdHigh[t];
}

bool InClipSphere(vec3 x) {
    return ClipSphereActive && distance(x, ClipSphere.xyz) < ClipSphere.w;
}

// Puts the sample at p, every volume's texture coordinate with it.
void MoveTo(vec4 p) {
    cur = p;
    for (int t = 0; t < TextureCount; ++t) coordinate[t] = Coordinate(t, p.xyz);
}

void Advance() {
    cur += step;
    for (int t = 0; t < TextureCount; ++t) coordinate[t] += coordinateStep[t];
}

void Move(float steps) {
    cur += step * steps;
    for (int t = 0; t < TextureCount; ++t) coordinate[t] += coordinateStep[t] * steps;
}

// How many samples from the current one on lie in the empty space of
// every volume, counting no further than the first sample at or past the
// distance limit. 0 when the current sample may contribute. The empty space
// is the box of cells closer than the grid's radius to the current cell,
// open past the cube's faces. A sample closer to the box's face than a
// thousandth of a step is not skipped, so rounding never carries a skipped
// sample out of it.
float EmptyRun(float limit) {
    float run = NoLayer;
    for (int t = 0; t < TextureCount; ++t) {
        vec3 c = coordinate[t] * OccupancyCells;
        vec3 cell = clamp(floor(c), 0.0, OccupancyCells - 1.0);
        float radius = round(texelFetch(Occupancy, ivec3(cell), 0)[t] * 255.0);
        if (radius < 0.5) return 0.0;
        vec3 d = coordinateStep[t] * OccupancyCells;
        vec3 low = cell - (radius - 1.0);
        vec3 high = cell + radius;
        low = mix(low, vec3(-NoLayer), lessThanEqual(low, vec3(0.0)));
        high = mix(high, vec3(NoLayer), greaterThanEqual(high, vec3(OccupancyCells)));
        vec3 exits = (mix(low, high, greaterThan(d, vec3(0.0))) - c) / d;
        exits = mix(exits, vec3(NoLayer), equal(d, vec3(0.0)));
        run = min(run, min(exits.x, min(exits.y, exits.z)));
    }
    return min(max(ceil(run - 1.0e-3), 0.0), max(ceil((limit - cur.w) / StepSize), 1.0));
}

// A zero gradient has no direction: the surface stays unlit there.
vec4 SurfaceNormal(vec3 x) {
    vec4 g = textureLod(Gradients[0], Coordinate(0, x), 0.0);
    if (g.a <= 0.0) return vec4(0.0);
    return vec4(-normalize(worldRotationInverse * gl_NormalMatrix * (g.rgb / g.a)), g.a * clamp(1.0 / StepSize, 0.0, 1.0));
}

void Composite(vec4 c) {
    colour.rgb += (1.0 - colour.a) * c.rgb * c.a;
    colour.a += (1.0 - colour.a) * c.a;
}

// Volume t's contribution at the current sample. previous is the value its
// last contributing sample had (pre-integration).
void CompositeVolume(int t, inout float previous) {
    float value = SampleAt(t, coordinate[t]);
    if (Outside(t, value)) return;
    vec4 c = Transfer(t, UsePreInt ? vec2(previous, value) : vec2(value, 0.5));
    if (c.a == 0.0) return;
    if (UsePreInt) previous = value;
    c.a *= GlobalOpacity;
    if (UseLuminance) c.a *= dot(c.rgb, vec3(0.299, 0.587, 0.114)) * 0.5 + 0.5;
    if (UseNormals) c.a *= clamp(sin(textureLod(Gradients[t], coordinate[t], 0.0).a * 1.5707963) + NormalGradientInfluence, 0.0, 1.0);
    Composite(c);
}

// The distance from the eye of the layer to merge next, kept so that the
// march compares with it instead of unprojecting the layer again.
void UpdatePendingDistance() {
    pendingDistance = nextLayer < 4 ? PositionFromDepth(LayerDepth(nextLayer)).w : NoLayer;
}

// Merges layer nextLayer, false once no layer is left.
bool MergeLayer() {
    if (nextLayer >= 4) return false;
    float d = LayerDepth(nextLayer);
    if (d >= 1.0) {
        nextLayer = 4;
        pendingDistance = NoLayer;
        return false;
    }
    if (d < fragmentDepth) {
        fragmentDepth = d;
        normal = LayerNormal(nextLayer);
    }
    Composite(LayerColour(nextLayer));
    nextLayer++;
    UpdatePendingDistance();
    return true;
}

void Clip(vec3 n, vec3 p, inout vec4 start, inout vec4 stop) {
    float a = dot(n, start.xyz - p);
    float b = dot(n, stop.xyz - p);
    if (a * b < 0.0) {
        vec4 cut = start + (stop - start) * a / (a - b);
        if (a > 0.0) start = cut;
        else stop = cut;
    } else if (a > 0.0) {
        stop = start;
    }
}

// A sample that is neither clipped away nor behind the next mesh layer is
// composited in the inner loop, and the layers are merged between its runs, at
// the first sample past them outside the clip sphere, so only a few merges
// happen per ray rather than a test at every sample.
void March(vec4 stop) {
    vec4 previous = vec4(0.0);
    UpdatePendingDistance();
    for (;;) {
        for (; cur.w < stop.w && colour.a < 0.99 && (cur.w <= pendingDistance || InClipSphere(cur.xyz)); Advance()) {
            if (InClipSphere(cur.xyz)) continue;
            float run = EmptyRun(stop.w);
            if (run > 0.0) {
                Move(run - 1.0);
                continue;
            }
            for (int t = TextureCount - 1; t >= 0; --t) CompositeVolume(t, previous[t]);
        }
        if (!(cur.w < stop.w && colour.a < 0.99)) break;
        while (pendingDistance < cur.w && MergeLayer()) {
        }
    }
}

void main() {
    for (int t = 0; t < 4; ++t) {
        if (t == 0 || t < TextureCount) toTexture[t] = inverse(PostClipMatrix * InvTextureAlignment[t]);
    }
    vec4 start = InsideVolume ? vec4(EyePosition, 0.0) : PositionFromDepth(textureLod(OctreeDepths[0], uv, 0.0).r);
    vec4 stop = PositionFromDepth(textureLod(OctreeDepths[1], uv, 0.0).r);
    if (ClipPlaneCount > 0) Clip(ClipPlaneNormal, ClipPlanePosition, start, stop);
    if (UseNearPlane) Clip(NearPlaneNormal, NearPlanePosition, start, stop);
    start.w = distance(start.xyz, EyePosition);
    stop.w = distance(stop.xyz, EyePosition);
    if (start.w < stop.w) {
        step = vec4(normalize(stop.xyz - start.xyz), 1.0) * StepSize;
        for (int t = 0; t < TextureCount; ++t) coordinateStep[t] = mat3(toTexture[t]) * step.xyz;
        for (MoveTo(start); cur.w < stop.w; Advance()) {
            if (InClipSphere(cur.xyz)) continue;
            float run = EmptyRun(stop.w);
            if (run > 0.0) {
                Move(run - 1.0);
                continue;
            }
            bool hit = false;
            for (int t = 0; t < TextureCount; ++t) hit = hit || !Outside(t, SampleAt(t, coordinate[t]));
            if (hit) break;
        }
        vec4 b = cur - step;
        for (int i = 0; i < 5; ++i) {
            vec4 m = (b + cur) * 0.5;
            if (Outside(0, SampleAt(0, Coordinate(0, m.xyz)))) b = m;
            else cur = m;
        }
        if (UseConfocal) cur += step * Confocal / StepSize;
        if (cur.w < stop.w) {
            fragmentDepth = WindowDepth(cur.xyz);
            float strength = clamp(1.0 / StepSize, 0.0, 1.0);
            if (cur.w >= start.w) normal = SurfaceNormal(cur.xyz);
            else if (ClipPlaneCount > 0) normal = vec4(ClipPlaneNormal, strength);
            else if (UseNearPlane) normal = vec4(NearPlaneNormal, strength);
        }
        cur += step;
        if (UseStipple) cur += step * fract(sin(gl_FragCoord.x * 12.9898 + gl_FragCoord.y * 78.233) * 43758.5453);
        MoveTo(cur);
        March(stop);
    }
    if (colour.a < 0.99) {
        while (MergeLayer()) {
        }
    }
    oColor = colour;
    oNormal = normal;
    gl_FragDepth = fragmentDepth;
}
)";

// Puts the variant's constants in front of RayCastFragmentBody, which cannot compile by itself: it
// has no version line and uses TextureCount, UsePreInt, UseNormals and OccupancyCells without
// declaring them. The text depends on nothing but the three variant fields and the grid size, so
// equal variants give equal text, and another volume count or flag needs another program, not a
// uniform. volumeCount must not exceed 4, because the sampler arrays, the coordinate arrays, the
// occupancy texel's channels and March's vec4 of previous values hold four entries; no check is
// made here.
std::string RayCastFragmentText(const RayCastVariant& variant) {
    // The version line has to come first, since GLSL allows nothing but white space and comments
    // before it, and the compatibility profile is what provides built-ins such as
    // gl_ModelViewMatrixInverse. The constants must precede the body because GLSL needs a
    // declaration before its use. With two volumes, pre-integration on and gradient opacity off,
    // the text declares TextureCount = 2, UsePreInt = true and UseNormals = false. Cells is an
    // int, so to_string gives "32" and the appended ".0" makes the float literal 32.0; were Cells
    // a float, to_string would already write decimals and the literal would break. Starting from a
    // std::string makes each + join text instead of adding pointers.
    return std::string("#version 430 compatibility\n") +
           "const int TextureCount = " + std::to_string(variant.volumeCount) + ";\n" +
           "const bool UsePreInt = " + (variant.preIntegration ? "true" : "false") + ";\n" +
           "const bool UseNormals = " + (variant.gradientOpacity ? "true" : "false") + ";\n" +
           "const float OccupancyCells = " + std::to_string(raycastoccupancy::Cells) + ".0;\n" + RayCastFragmentBody;
}

// Lights the ray-cast picture: the eight lights move with the scene; a
// pixel without a normal keeps its colour.
const char* const LightingFragmentSource = R"(#version 430 compatibility
uniform sampler2D Depth;
uniform sampler2D Color;
uniform sampler2D Normal;
uniform mat4 PostClipMatrix = mat4(1.0);
uniform vec3 EyePosition;
uniform vec2 ScaledWindowSize;
uniform vec3 LightingAmbient = vec3(0.0);
uniform float LightingShininess = 32.0;
uniform bool LightingEnabled[8];
uniform vec3 LightingPosition[8];
uniform vec3 LightingDiffuse[8];
uniform vec3 LightingSpecular[8];
in vec2 uv;
in mat3 worldRotationInverse;
layout(location = 0) out vec4 oColor;

vec3 PositionFromDepth(float d) {
    vec4 clip = vec4(uv * ScaledWindowSize * 2.0 - 1.0, 2.0 * d - 1.0, 1.0);
    vec4 p = gl_ProjectionMatrixInverse * clip;
    p = p / p.w;
    return (gl_ModelViewMatrixInverse * p).xyz;
}

void main() {
    vec4 c = texture(Color, uv);
    vec4 n = texture(Normal, uv);
    if (n == vec4(0.0)) {
        oColor = c;
        return;
    }
    vec3 p = PositionFromDepth(texture(Depth, uv).r);
    vec3 v = normalize(EyePosition - p);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        if (!LightingEnabled[i]) continue;
        vec3 l = normalize((PostClipMatrix * vec4(LightingPosition[i], 1.0)).xyz - p);
        float diffuse = clamp(dot(l, n.xyz), 0.0, 1.0);
        float specular = pow(clamp(dot(reflect(-l, n.xyz), v), 0.0, 1.0), LightingShininess);
        sum += LightingDiffuse[i] * diffuse + LightingSpecular[i] * specular;
    }
    oColor = c * vec4(LightingAmbient + sum, 1.0);
}
)";
