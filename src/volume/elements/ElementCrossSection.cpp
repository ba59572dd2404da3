// An element's default drawing: its cross section with the cutting plane in
// a slice view, its solid in the 3D view, and the five catalogue programs the
// cross sections use.
#include <GL/glew.h>
#include <vtkBoundingBox.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "foundation/logging/Log.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowState.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"

namespace {

// Fetched once from the catalogue; main thread only.
struct CrossSectionPrograms {
    bool made = false;
    std::shared_ptr<Shader> outline;  // "Solid Cross Section"
    std::shared_ptr<Shader> lines;
    std::shared_ptr<Shader> outlineStencil;
    std::shared_ptr<Shader> inside;
    std::shared_ptr<Shader> final;
};

CrossSectionPrograms& Programs() {
    static CrossSectionPrograms programs;
    return programs;
}

bool Use(const std::shared_ptr<Shader>& program) {
    if (!program || !program->IsLinked()) return false;
    program->Use();
    return true;
}

// Colour over what is there; alpha accumulates towards opaque.
void BlendOver() { glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }

// The bind, buffer selection and query every outline draw starts with.
void BeginViewDraw(const FrameBufferObject& view, GLuint query) {
    view.Bind();
    view.SelectBuffer(1, 0, 1.0f);
    BlendOver();
    glBeginQuery(GL_SAMPLES_PASSED, query);
}

// The window rectangle the mesh's bounding box covers once carried through
// the model matrix and the current matrices, a pixel wider on every side;
// none when a corner lies behind the eye or the box is empty. Every fragment
// of the mesh, so every count of its fill, lies inside it.
struct WindowRect {
    GLint x, y;
    GLsizei width, height;
};

std::optional<WindowRect> ProjectedBounds(const vtkBoundingBox& box, const glm::dmat4& model) {
    if (!box.IsValid()) return std::nullopt;
    glm::dmat4 modelView, projection;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, glm::value_ptr(modelView));
    glGetDoublev(GL_PROJECTION_MATRIX, glm::value_ptr(projection));
    glGetIntegerv(GL_VIEWPORT, viewport);
    const glm::dmat4 m = projection * modelView * model;
    double bounds[6];
    box.GetBounds(bounds);
    glm::dvec2 low(HUGE_VAL), high(-HUGE_VAL);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec4 p = m * glm::dvec4(bounds[corner & 1], bounds[2 + ((corner >> 1) & 1)],
                                            bounds[4 + ((corner >> 2) & 1)], 1.0);
        if (p.w <= 0.0) return std::nullopt;
        const glm::dvec2 window = glm::dvec2(viewport[0], viewport[1]) +
                                  (glm::dvec2(p) / p.w * 0.5 + 0.5) * glm::dvec2(viewport[2], viewport[3]);
        low = glm::min(low, window);
        high = glm::max(high, window);
    }
    const double x0 = std::max(std::floor(low.x) - 1.0, double(viewport[0]));
    const double y0 = std::max(std::floor(low.y) - 1.0, double(viewport[1]));
    const double x1 = std::min(std::ceil(high.x) + 1.0, double(viewport[0] + viewport[2]));
    const double y1 = std::min(std::ceil(high.y) + 1.0, double(viewport[1] + viewport[3]));
    if (x1 <= x0 || y1 <= y0) return WindowRect{0, 0, 0, 0};
    return WindowRect{GLint(x0), GLint(y0), GLsizei(x1 - x0), GLsizei(y1 - y0)};
}

// Narrows drawing to a window rectangle (within the caller's scissor box
// when it has one) until End, then puts the caller's scissor state back.
class ScissorScope {
public:
    explicit ScissorScope(const std::optional<WindowRect>& rect) : active(rect.has_value()) {
        if (!active) return;
        wasEnabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        glGetIntegerv(GL_SCISSOR_BOX, callerBox);
        GLint x0 = rect->x, y0 = rect->y, x1 = rect->x + rect->width, y1 = rect->y + rect->height;
        if (wasEnabled) {
            x0 = std::max(x0, callerBox[0]);
            y0 = std::max(y0, callerBox[1]);
            x1 = std::min(x1, callerBox[0] + callerBox[2]);
            y1 = std::min(y1, callerBox[1] + callerBox[3]);
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    ~ScissorScope() { End(); }
    ScissorScope(const ScissorScope&) = delete;
    ScissorScope& operator=(const ScissorScope&) = delete;

    void End() {
        if (!active) return;
        active = false;
        glScissor(callerBox[0], callerBox[1], callerBox[2], callerBox[3]);
        if (!wasEnabled) glDisable(GL_SCISSOR_TEST);
    }

private:
    bool active;
    bool wasEnabled = false;
    GLint callerBox[4] = {0, 0, 0, 0};
};

// The counting pass of a closed mesh: per pixel, its surfaces behind and in
// front of the plane, summed in the element framebuffer's float texture.
void CountSurfaces(const FrameBufferObject& counts, ComplexObject& drawn, const Color& fill, bool highlighted,
                   bool left, bool right) {
    counts.Bind();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    counts.SelectBuffer(0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
    glBlendFunc(GL_ONE, GL_ONE);
    Use(Programs().inside);
    Element::SetDrawUniforms(highlighted, left, right);
    drawn.DrawSolid(fill);
}

// Where both counts are odd the plane lies inside the mesh: the fill colour
// there, by a quad over the whole window.
void DrawFill(const FrameBufferObject& counts, const Color& fill, bool highlighted, bool left, bool right) {
    Shader& program = *Programs().final;
    program.Use();
    program.SetSolidColor(&fill);
    glUniform2f(program.GetUniformLocation("FrameSize"), float(GL::WindowWidth), float(GL::WindowHeight));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, counts.colorTextures[0]);
    glUniform1i(program.GetUniformLocation("FrontTex"), 0);
    Element::SetDrawUniforms(highlighted, left, right);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    GL::DrawUnitQuad();
    // The quad leaves the model-view matrix current.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    Shader::Unuse();
}

// The cut's outline: the geometry stage turns each triangle the plane
// crosses into a line. Line smoothing stays off for it: Mesa's software
// rasteriser antialiases lines in a stage that misplaces what a geometry
// stage emits, and the outline then shoots lines across the whole view.
void DrawOutline(ComplexObject& drawn, const Color& colour, bool highlighted, bool left, bool right) {
    if (!Use(Programs().outline)) return;
    const bool smooth = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
    glDisable(GL_LINE_SMOOTH);
    elementdrawing::ConservativeRaster(true);
    Element::SetDrawUniforms(highlighted, left, right);
    drawn.DrawSolid(colour);
    elementdrawing::ConservativeRaster(false);
    if (smooth) glEnable(GL_LINE_SMOOTH);
}

}  // namespace

namespace elementdrawing {

void ForgetCrossSectionShaders() { Programs() = {}; }

}  // namespace elementdrawing

void Element::MakeCrossSectionShaders() {
    CrossSectionPrograms& programs = Programs();
    if (programs.made || !ShaderManager::Current()) return;
    Log("Make Shaders");
    const auto fetch = [](std::shared_ptr<Shader>& program, const char* name) {
        if (!program) program = ShaderManager::GetShader(name);
    };
    fetch(programs.outline, "Solid Cross Section");
    fetch(programs.lines, "Solid Cross Section Lines");
    fetch(programs.outlineStencil, "Solid Cross Section Outline Stencil");
    fetch(programs.inside, "Solid Cross Section Inside");
    fetch(programs.final, "Solid Cross Section Final");
    programs.made = true;
    Log("Shader Update Success");
}

void Element::DrawCrossSection(Element* element, const std::shared_ptr<FrameBufferObject>& view) {
    if (!element || !view) return;
    element->queryIssued = false;
    const ComplexObject::Pointer drawn = element->GetSecondaryObject();
    if (!drawn || !drawn->CrossesPlane()) return;
    GLuint query = element->queryId;
    if (query == 0) {
        glGenQueries(1, &query);
        element->queryId = query;
    }
    const CrossSectionPrograms& programs = Programs();
    const bool highlighted = element->highlighted;
    const bool left = element->shownLeft;
    const bool right = element->shownRight;

    if (!left && !right) {
        const bool wire =
            elementdrawing::IsWireframe() && element->GetParentUid() == elementdrawing::WireframeParentUid();
        if (!highlighted && !wire) return;
        BeginViewDraw(*view, query);
        element->queryIssued = true;
        DrawOutline(*drawn, highlighted ? elementdrawing::HighlightColor : elementdrawing::WireframeColor, true,
                    true, true);
        glEndQuery(GL_SAMPLES_PASSED);
        return;
    }

    const Color fill = highlighted ? elementdrawing::HighlightFillColor : element->GetColor();
    std::shared_ptr<FrameBufferObject> counts = GetElementFBO();
    if (!counts) {
        CreateElementFBO();
        counts = GetElementFBO();
    }
    const bool filled = drawn->IsClosed() && counts && counts->id != 0 && !counts->colorTextures.empty() &&
                        programs.inside && programs.inside->IsLinked() && programs.final &&
                        programs.final->IsLinked();
    // The clear, the count and the window quad only matter where the mesh
    // can land: scissored to its projected bounds they give the same pixels
    // for a fraction of the fragments. A displaced mesh may leave its
    // bounds, so it is not scissored.
    const ElementDrawState state = elementdrawing::GetDrawState();
    std::optional<WindowRect> rect;
    if (filled && state.linkedVolume == 0) rect = ProjectedBounds(drawn->GetBounds(), state.modelMatrix);
    ScissorScope scissor(rect);
    if (filled) CountSurfaces(*counts, *drawn, fill, highlighted, left, right);
    BeginViewDraw(*view, query);
    element->queryIssued = true;
    if (filled) DrawFill(*counts, fill, highlighted, left, right);
    scissor.End();
    DrawOutline(*drawn, highlighted ? elementdrawing::HighlightColor : element->GetOutlineColor(), highlighted, left,
                right);
    glEndQuery(GL_SAMPLES_PASSED);
}

void Element::DrawSolid(Element* element) {
    if (!element) return;
    const ComplexObject::Pointer drawn = element->GetSecondaryObject();
    if (!drawn) return;
    const bool highlighted = element->highlighted;
    const bool left = element->shownLeft;
    const bool right = element->shownRight;
    if (left || right) {
        SetDrawUniforms(highlighted, left, right);
        drawn->DrawSolid(highlighted ? elementdrawing::HighlightColor : element->GetColor());
    } else if (highlighted) {
        SetDrawUniforms(true, false, false);
        drawn->DrawSolid(elementdrawing::HighlightColor);
    }
}
