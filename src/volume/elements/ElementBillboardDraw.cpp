// The billboard drawing: the picture faded in near the cutting plane of a
// slice view, and as a flat rectangle in the 3D view. Both programs are
// built from the text below on first use, on the main thread, under the
// billboard lock.
#include <GL/glew.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "gl/shaders/glShader.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/textures/TextureHandle.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/elements/ElementProcessState.h"

namespace {

// The corners arrive as "vertices" by vertex index, in strip order, with the
// picture's texture coordinates: t = 1 at the bottom, so pictures stored top
// row first stand upright.
constexpr const char* CornerDeclarations = R"(
layout(location = 0) uniform vec4 vertices[4];
const vec2 Corners[4] = vec2[4](vec2(0.0, 1.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 0.0));
out vec2 TexCoord;
)";

constexpr const char* SliceVertexSource = R"(
uniform vec4 Position;
uniform vec4 Normal;
out float PlaneDistance;
void main() {
    vec4 corner = vertices[gl_VertexID];
    TexCoord = Corners[gl_VertexID];
    PlaneDistance = pow(abs(dot(Normal, corner - Position)), 0.33);
    gl_Position = gl_ModelViewProjectionMatrix * corner;
}
)";

constexpr const char* SolidVertexSource = R"(
uniform mat4 Alignment;
void main() {
    TexCoord = Corners[gl_VertexID];
    gl_Position = gl_ModelViewProjectionMatrix * (Alignment * vertices[gl_VertexID]);
}
)";

// A texel's alpha is its brightness; a texel that shows at all shows with at
// least "Strength", and a dark one (0.01 or less) not at all. The fade keeps
// min(1, 1 / distance) without dividing by a distance of 0.
constexpr const char* FragmentDeclarations = R"(
uniform sampler2D Tex;
uniform float Strength;
uniform float Opacity;
in vec2 TexCoord;
layout(location = 0) out vec4 Colour;
layout(location = 1) out vec4 SurfaceNormal;
vec4 Texel(float fade) {
    vec4 value = texture(Tex, TexCoord);
    float alpha = min(value.r + value.g + value.b, 1.0) * fade;
    if (alpha > 0.01) alpha = max(Strength, alpha);
    if (alpha <= 0.01) discard;
    return vec4(value.rgb, Opacity * alpha);
}
)";

constexpr const char* SliceFragmentSource = R"(
uniform vec3 BillboardNormal;
in float PlaneDistance;
void main() {
    Colour = Texel(PlaneDistance > 1.0 ? 1.0 / PlaneDistance : 1.0);
    SurfaceNormal = vec4(normalize(BillboardNormal), 1.0);
}
)";

constexpr const char* SolidFragmentSource = R"(
uniform vec3 Normal;
void main() {
    Colour = Texel(1.0);
    SurfaceNormal = vec4(normalize(Normal), 1.0);
}
)";

constexpr const char* Version = "#version 430 compatibility\n";

// Built once, kept for the process and never destroyed: at exit there is
// no context to delete it in, and the objects its release would reach may
// be gone already. Main thread under the billboard lock.
const glShader& Program(glShader*& program, const char* vertex, const char* fragment) {
    if (!program) {
        const std::string vertexSource = std::string(Version) + CornerDeclarations + vertex;
        const std::string fragmentSource = std::string(Version) + FragmentDeclarations + fragment;
        program = new glShader(vertexSource.c_str(), nullptr, fragmentSource.c_str());
    }
    return *program;
}

const glShader& SliceProgram() {
    static glShader* program = nullptr;
    return Program(program, SliceVertexSource, SliceFragmentSource);
}

const glShader& SolidProgram() {
    static glShader* program = nullptr;
    return Program(program, SolidVertexSource, SolidFragmentSource);
}

// The picture's texture when the element is to be drawn: shown on a side or
// highlighted, with a texture that has a GL name.
std::unique_ptr<TextureHandle> DrawableTexture(const Element& element) {
    if (!element.IsShown()) return nullptr;
    std::unique_ptr<TextureHandle> texture = element.GetBillboardTexture();
    return texture && texture->GetId() != 0 ? std::move(texture) : nullptr;
}

// The billboard's normal: the first three entries of the third row of M.
glm::vec3 BillboardNormal(const glm::dmat4& m) { return glm::vec3(m[0][2], m[1][2], m[2][2]); }

GLuint CurrentProgram() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return GLuint(program);
}

// Sets the uniforms both programs share and draws the strip.
void DrawPicture(const glShader& program, const TextureHandle& texture, const std::array<glm::vec4, 4>& corners,
                 const ElementBillboard& billboard, float opacity) {
    const GLuint id = program.GetProgram();
    glUniform4fv(0, 4, glm::value_ptr(corners[0]));
    glUniform1f(glGetUniformLocation(id, "Strength"), float(billboard.strength));
    glUniform1f(glGetUniformLocation(id, "Opacity"), opacity);
    texture.Bind();
    glUniform1i(glGetUniformLocation(id, "Tex"), 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace

void Element::DrawBillboardCrossSection(Element* element, const std::shared_ptr<FrameBufferObject>& view) {
    if (!element || !view) return;
    element->queryIssued = false;
    std::lock_guard guard(ElementState().billboardLock);
    const std::unique_ptr<TextureHandle> texture = DrawableTexture(*element);
    if (!texture) return;
    GLuint query = element->queryId;
    if (query == 0) {
        glGenQueries(1, &query);
        element->queryId = query;
    }

    const ElementDrawState state = elementdrawing::GetDrawState();
    const ElementBillboard billboard = element->billboard;
    const glm::dvec3 normal(state.planeNormal);
    const glm::dvec4 centre = state.modelMatrix * glm::dvec4(billboard.offset, 1.0);
    double d = std::abs(glm::dot(normal, glm::dvec3(state.planePosition)) - glm::dot(normal, glm::dvec3(centre)));
    if (d > 5.0) return;
    if (d == 0.0) d = 1.0;

    const glShader& program = SliceProgram();
    if (!program.IsLinked()) return;
    const GLuint remembered = CurrentProgram();
    const std::array<glm::vec4, 4> corners = element->GetBillboardCorners(state.modelMatrix);
    const glm::vec3 n = BillboardNormal(element->GetBillboardMatrix());

    view->Bind();
    view->SelectBuffer(1, 0, 1.0f);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    element->queryIssued = true;
    glUseProgram(program.GetProgram());
    const GLuint id = program.GetProgram();
    glUniform4fv(glGetUniformLocation(id, "Position"), 1, glm::value_ptr(glm::vec4(state.planePosition)));
    glUniform4fv(glGetUniformLocation(id, "Normal"), 1, glm::value_ptr(glm::vec4(state.planeNormal)));
    glUniform3fv(glGetUniformLocation(id, "BillboardNormal"), 1, glm::value_ptr(n));
    DrawPicture(program, *texture, corners, billboard, float(std::min(1.0 / d, 1.0) * billboard.opacity));
    glEndQuery(GL_SAMPLES_PASSED);
    glUseProgram(remembered);
}

void Element::DrawBillboardSolid(Element* element) {
    if (!element) return;
    std::lock_guard guard(ElementState().billboardLock);
    const std::unique_ptr<TextureHandle> texture = DrawableTexture(*element);
    if (!texture) return;
    const glShader& program = SolidProgram();
    if (!program.IsLinked()) return;
    const GLuint remembered = CurrentProgram();
    const std::array<glm::vec4, 4> corners = element->GetBillboardCorners(glm::dmat4(1.0));
    const glm::vec3 n = BillboardNormal(element->GetBillboardMatrix());
    const glm::mat4 alignment(elementdrawing::GetDrawState().modelMatrix);

    glUseProgram(program.GetProgram());
    const GLuint id = program.GetProgram();
    glUniformMatrix4fv(glGetUniformLocation(id, "Alignment"), 1, GL_FALSE, glm::value_ptr(alignment));
    glUniform3fv(glGetUniformLocation(id, "Normal"), 1, glm::value_ptr(n));
    DrawPicture(program, *texture, corners, element->billboard, float(element->billboard.opacity));
    glUseProgram(remembered);
}
