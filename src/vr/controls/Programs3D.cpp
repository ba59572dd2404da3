/*
 * Holds the GLSL sources of the controls' shared programs, builds them together and hands them
 * out. EnsurePrograms3D compiles into a local set without holding the lock, then moves the results
 * into the one shared Programs under it; the accessors copy a holder under the same lock and
 * return null until the first build. Apart from the floor, which reads a mesh's vertices, the
 * vertex stages find their corners by gl_VertexID in uniforms or constants, so a draw must number
 * its vertices from 0 in the order of those arrays.
 */
#include "vr/controls/Programs3D.h"

#include <mutex>

#include "gl/shaders/glShader.h"
#include "gl/window/ThreadContract.h"
#include "platform/window/GLWindow.h"

namespace {

// A panel: four corners with a colour each, rounded corners of radius r
// and a border of width edge, both in metres.
const char* const kPanelVertex = R"(#version 430 compatibility
layout(location = 0) uniform vec4 Corners[4];
layout(location = 4) uniform vec4 Colors[4];
out vec2 panelCoord;
out vec4 cornerColor;
const vec2 kCoords[4] = vec2[4](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
void main() {
    panelCoord = kCoords[gl_VertexID];
    cornerColor = Colors[gl_VertexID];
    gl_Position = gl_ModelViewProjectionMatrix * Corners[gl_VertexID];
}
)";
// Size must be in metres like r and edge, or the corners come out distorted. The first branch
// covers the panel without its four corner squares; in those, distance from the arc's centre
// decides. On a 1.0 by 0.5 panel, the point (0.005, 0.25) is 0.005 from a side, so border. In the
// corner, (0.01, 0.01) lies 0.0141 from the centre (0.02, 0.02), beyond r - edge = 0.0125, so
// border too; (0.005, 0.005) lies 0.0212 away and is discarded.
const char* const kPanelFragment = R"(#version 430 compatibility
layout(location = 10) uniform vec2 Size;
layout(location = 12) uniform vec4 BorderColor;
in vec2 panelCoord;
in vec4 cornerColor;
void main() {
    const float r = 0.02;
    const float edge = 0.0075;
    vec2 uv = panelCoord * Size;
    if ((uv.x > r && uv.x < Size.x - r) || (uv.y > r && uv.y < Size.y - r)) {
        float side = min(min(uv.x, Size.x - uv.x), min(uv.y, Size.y - uv.y));
        gl_FragColor = side < edge ? BorderColor : cornerColor;
    } else {
        vec2 centre = vec2(uv.x < r ? r : Size.x - r, uv.y < r ? r : Size.y - r);
        float d = distance(uv, centre);
        if (d > r) discard;
        gl_FragColor = d > r - edge ? BorderColor : cornerColor;
    }
}
)";

// Points takes locations 0 and 1, one for each end, and stays clear of Color at 4 in the fragment
// stage.
const char* const kLineVertex = R"(#version 430 compatibility
layout(location = 0) uniform vec4 Points[2];
void main() { gl_Position = gl_ModelViewProjectionMatrix * Points[gl_VertexID]; }
)";
const char* const kLineFragment = R"(#version 430 compatibility
layout(location = 4) uniform vec4 Color;
void main() { gl_FragColor = Color; }
)";

// The corners run around the quad, as for a fan. Their coordinates reach 0.5 from the middle, so
// the disc touches the quad's sides. The array fills locations 0 to 3, hence the fragment uniforms
// start at 4.
const char* const kDiscVertex = R"(#version 430 compatibility
layout(location = 0) uniform vec4 vertices[4];
out vec2 discCoord;
const vec2 kCoords[4] = vec2[4](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.5, 0.5), vec2(-0.5, 0.5));
void main() {
    discCoord = kCoords[gl_VertexID];
    gl_Position = gl_ModelViewProjectionMatrix * vertices[gl_VertexID];
}
)";
// With the default thickness of 0.02, the inside ends at distance 0.48 and the edge ring at 0.5;
// the quad's corners, at about 0.71, are discarded. The inside darkens outwards, to 0.8 of its
// colour at distance 0.4, while its alpha stays.
const char* const kDiscFragment = R"(#version 430 compatibility
layout(location = 4) uniform vec4 InsideColor;
layout(location = 5) uniform vec4 EdgeColor;
layout(location = 6) uniform float EdgeThickness = 0.02;
in vec2 discCoord;
void main() {
    float d = length(discCoord);
    if (d < 0.5 - EdgeThickness) gl_FragColor = vec4(InsideColor.rgb * (1.0 - d / 2.0), InsideColor.a);
    else if (d <= 0.5) gl_FragColor = EdgeColor;
    else discard;
}
)";

// The corners run in strip order here, not around the quad as for the panel and disc: vertices 0
// and 1 take the t = 1 side, 2 and 3 the t = 0 side.
const char* const kTexturedQuadVertex = R"(#version 430 compatibility
layout(location = 0) uniform vec4 vertices[4];
out vec2 texCoord;
const vec2 kCoords[4] = vec2[4](vec2(0.0, 1.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 0.0));
void main() {
    texCoord = kCoords[gl_VertexID];
    gl_Position = gl_ModelViewProjectionMatrix * vertices[gl_VertexID];
}
)";
const char* const kTexturedQuadFragment = R"(#version 430 compatibility
layout(binding = 0) uniform sampler2D Picture;
in vec2 texCoord;
void main() { gl_FragColor = texture(Picture, texCoord); }
)";

// The whole viewport, no matrix; Invert flips the texture vertically.
const char* const kScreenQuadVertex = R"(#version 430 compatibility
layout(location = 20) uniform bool Invert = false;
out vec2 texCoord;
const vec2 kCorners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
void main() {
    vec2 corner = kCorners[gl_VertexID];
    texCoord = corner * 0.5 + 0.5;
    if (Invert) texCoord.y = 1.0 - texCoord.y;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
// A texel with alpha exactly 0 is discarded, so it leaves both colour and depth as they were;
// other alphas pass through for the blend state to use.
const char* const kScreenQuadFragment = R"(#version 430 compatibility
layout(binding = 0) uniform sampler2D Picture;
in vec2 texCoord;
void main() {
    vec4 texel = texture(Picture, texCoord);
    if (texel.a == 0.0) discard;
    gl_FragColor = texel;
}
)";

// The quad always spans -1..1 in the control's frame: its corners are a
// local array, no uniform (a "vertices" uniform at 0..3 would collide with
// "Samples" at 1 in the fragment stage and fail to link).
const char* const kMultisampleQuadVertex = R"(#version 430 compatibility
out vec2 texCoord;
void main() {
    vec4 vertices[4] = vec4[4](vec4(-1.0, -1.0, 0.0, 1.0), vec4(1.0, -1.0, 0.0, 1.0),
                               vec4(-1.0, 1.0, 0.0, 1.0), vec4(1.0, 1.0, 0.0, 1.0));
    texCoord = vertices[gl_VertexID].xy * 0.5 + 0.5;
    gl_Position = gl_ModelViewProjectionMatrix * vertices[gl_VertexID];
}
)";
const char* const kMultisampleFragment = R"(#version 430 compatibility
layout(binding = 0) uniform sampler2DMS Picture;
layout(location = 1) uniform int Samples = 4;
layout(location = 2) uniform bool use_gamma = false;
layout(location = 3) uniform float u_exposure = 1.0;
layout(location = 4) uniform float u_gamma = 2.2;
in vec2 texCoord;
void main() {
    ivec2 texel = ivec2(texCoord * vec2(textureSize(Picture)));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < Samples; ++i) sum += texelFetch(Picture, texel, i);
    vec4 color = sum / float(max(Samples, 1));
    if (color.a == 0.0) color = vec4(0.0, 0.0, 0.0, 1.0);
    if (use_gamma) color.rgb = pow(vec3(1.0) - exp2(-color.rgb * u_exposure), vec3(1.0 / u_gamma));
    gl_FragColor = color;
}
)";

// The pattern uses the mesh's own x and z before the matrix, so the checker and its fade stay
// fixed to the floor as the view moves.
const char* const kFloorVertex = R"(#version 430 compatibility
out vec2 floorCoord;
void main() {
    floorCoord = gl_Vertex.xz;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";
// A checker of 1/Size squares fading to black at Radius from the centre.
const char* const kFloorFragment = R"(#version 430 compatibility
layout(location = 4) uniform vec4 Color;
layout(location = 10) uniform float Size;
layout(location = 20) uniform float Radius;
in vec2 floorCoord;
void main() {
    float fade = clamp(1.0 - length(floorCoord) / Radius, 0.0, 1.0);
    float checker = mod(floor(Size * floorCoord.x) + floor(Size * floorCoord.y), 2.0);
    gl_FragColor = checker == 0.0 ? Color * vec4(fade, fade, fade, 1.0) : vec4(fade, fade, fade, 1.0);
}
)";

// The lock guards the other fields. Since a mutex cannot be copied, neither can the whole struct,
// which is why a finished build is handed over holder by holder.
struct Programs {
    std::mutex lock;
    bool built = false;
    // Goes up with each finished build and is not reset by ForgetPrograms3DForTest.
    int buildCount = 0;
    // Tests: the floor's fragment stage for the next build; empty for its own.
    std::string floorFragmentForTest;
    std::shared_ptr<glShader> panel, line, disc, texturedQuad, screenQuad, multisampleQuad,
        multisampleScreenQuad, floor;
};

// Made on the first call, thread-safely, so it is ready even for a caller that runs during static
// initialisation.
Programs& Held() {
    static Programs programs;
    return programs;
}

// Takes a pointer to member so that one function serves all the holders. The copy it returns keeps
// the program object alive for the caller even if a rebuild replaces the holder meanwhile.
std::shared_ptr<glShader> Read(std::shared_ptr<glShader> Programs::*holder) {
    Programs& programs = Held();
    std::lock_guard<std::mutex> guard(programs.lock);
    return programs.*holder;
}

std::shared_ptr<glShader> Build(const char* vertex, const char* fragment) {
    return std::make_shared<glShader>(vertex, nullptr, fragment);
}

}  // namespace

// A call from another thread, or without a context, leaves `built` false, so a later call that
// meets both conditions still builds.
void EnsurePrograms3D() {
    Programs& programs = Held();
    {
        std::lock_guard<std::mutex> guard(programs.lock);
        if (programs.built) return;
    }
    if (!GL::IsMainThread() || !platform::GLWindow::IsContextCurrent()) return;
    std::string floorFragment = kFloorFragment;
    {
        // Copies the test source and lets go of the lock before compiling, so that Read on other
        // threads does not wait for the compiler.
        std::lock_guard<std::mutex> guard(programs.lock);
        if (!programs.floorFragmentForTest.empty()) floorFragment = programs.floorFragmentForTest;
    }
    // Only the main thread builds, so nobody else fills the holders meanwhile.
    Programs fresh;
    fresh.panel = Build(kPanelVertex, kPanelFragment);
    fresh.line = Build(kLineVertex, kLineFragment);
    fresh.disc = Build(kDiscVertex, kDiscFragment);
    fresh.texturedQuad = Build(kTexturedQuadVertex, kTexturedQuadFragment);
    fresh.screenQuad = Build(kScreenQuadVertex, kScreenQuadFragment);
    fresh.multisampleQuad = Build(kMultisampleQuadVertex, kMultisampleFragment);
    // Shares the averaging fragment stage with multisampleQuad but fills the viewport instead of
    // following the matrix. Invert sits at location 20, clear of that stage's 1 to 4.
    fresh.multisampleScreenQuad = Build(kScreenQuadVertex, kMultisampleFragment);
    fresh.floor = Build(kFloorVertex, floorFragment.c_str());
    // On a rebuild, the assignments drop the holders' references to the old programs; a caller
    // that still has a copy keeps its own.
    std::lock_guard<std::mutex> guard(programs.lock);
    programs.panel = fresh.panel;
    programs.line = fresh.line;
    programs.disc = fresh.disc;
    programs.texturedQuad = fresh.texturedQuad;
    programs.screenQuad = fresh.screenQuad;
    programs.multisampleQuad = fresh.multisampleQuad;
    programs.multisampleScreenQuad = fresh.multisampleScreenQuad;
    programs.floor = fresh.floor;
    // Set whether or not each program linked, so a failed one is not compiled again by the next
    // control.
    programs.built = true;
    ++programs.buildCount;
}

// Clears the flag but not the holders, so the accessors go on returning the present programs. The
// source given here stays stored until another call replaces it.
void ForgetPrograms3DForTest(const std::string& floorFragment) {
    Programs& programs = Held();
    std::lock_guard<std::mutex> guard(programs.lock);
    programs.built = false;
    programs.floorFragmentForTest = floorFragment;
}

int Programs3DBuildCount() {
    Programs& programs = Held();
    std::lock_guard<std::mutex> guard(programs.lock);
    return programs.buildCount;
}

std::shared_ptr<glShader> PanelProgram() { return Read(&Programs::panel); }
std::shared_ptr<glShader> LineProgram() { return Read(&Programs::line); }
std::shared_ptr<glShader> DiscProgram() { return Read(&Programs::disc); }
std::shared_ptr<glShader> TexturedQuadProgram() { return Read(&Programs::texturedQuad); }
std::shared_ptr<glShader> ScreenQuadProgram() { return Read(&Programs::screenQuad); }
std::shared_ptr<glShader> MultisampleQuadProgram() { return Read(&Programs::multisampleQuad); }
std::shared_ptr<glShader> MultisampleScreenQuadProgram() { return Read(&Programs::multisampleScreenQuad); }
std::shared_ptr<glShader> FloorProgram() { return Read(&Programs::floor); }
