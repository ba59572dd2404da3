/*
 * Draws the pieces of a tree row and carries out what pointing at or clicking them does. The
 * button's tick and the name's colour are read from the structure at each draw, so they follow a
 * change without new atoms. The arrow's picture and the name's text are fixed when the atom is
 * made, so the arrow's click emits HierarchyChanged, on which the tree lays out fresh atoms. One
 * highlighted-node number, shared by the trees, keeps a resting ray from repeating the highlight.
 */
#include "vr/panels/Hierarchy3DAtoms.h"

#include <array>
#include <vector>

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include "anatomy/reference/HierarchyNode.h"
#include "foundation/text/Color.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/fonts/Font.h"
#include "info/hierarchy/HierarchyState.h"
#include "info/hierarchy/NodeFlags.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"
#include "vr/controls/Programs3D.h"
#include "vr/controls/VRSelection.h"

namespace {

bool IsLoaded(const std::unique_ptr<TextureHandle>& picture) { return picture && picture->GetId() != 0; }

bool IsShownOnASide(const Element* structure) {
    return structure && (structure->shownLeft || structure->shownRight);
}

// The atom's rectangle, 0.001 in front of the content plane, as a strip.
void DrawPicture(const TextureHandle& picture, const glm::vec4& position, const glm::vec2& size) {
    const std::shared_ptr<glShader> program = TexturedQuadProgram();
    if (!program) return;
    const float x = position.x, y = position.y, z = 0.001f;
    // Strip order: the two corners at y, then the two at y + size.y. A position of (10, 20) with
    // size (16, 16) gives (10, 20), (26, 20), (10, 36), (26, 36).
    const std::array<glm::vec4, 4> vertices = {glm::vec4(x, y, z, 1.0f), glm::vec4(x + size.x, y, z, 1.0f),
                                               glm::vec4(x, y + size.y, z, 1.0f),
                                               glm::vec4(x + size.x, y + size.y, z, 1.0f)};
    const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glEnable(GL_BLEND);
    // The source colour is added unscaled, which suits pictures whose colours are already
    // multiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.GetId());
    glUseProgram(program->GetProgram());
    CurrentProgramId = program->GetProgram();
    glUniform4fv(0, 4, glm::value_ptr(vertices[0]));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The attribute stack does not cover the bound program, so it is reset by hand, and
    // CurrentProgramId with it.
    glUseProgram(0);
    CurrentProgramId = 0;
}

String LinkText(const HierarchyNode* node) {
    if (!node) return String();
    return node->elementUid != 0 ? Element::NameOf(node->elementUid) : node->name;
}

}  // namespace

std::atomic<std::int32_t>& Hierarchy3D::LastHighlightedNode() {
    static std::atomic<std::int32_t> uid{0};
    return uid;
}

bool Hierarchy3D::HierarchyAtom::OnHover() {
    if (!node) return true;
    // The exchange stores this uid and returns the previous one in a single step, so of two
    // threads that hover the same node at once only one goes on to highlight it.
    if (LastHighlightedNode().exchange(node->uid) == node->uid) return true;
    Element::ClearHighlights(false);
    // The tooltip in front of the eyes shows the highlight text, which a
    // plain recursive highlight leaves empty: a row with a structure of its
    // own names that structure, a group row lists the structures below it.
    if (node->element) {
        node->HighlightRecursive();
        Element::Highlight(node->element, true, false);
        ElementHighlightChanged()();
        return true;
    }
    const std::vector<Element*> structures = node->Elements();
    // The old highlights are already cleared, so even a group without structures must announce the
    // change.
    if (structures.empty())
        ElementHighlightChanged()();
    else
        Element::HighlightMany(structures);  // announces the change itself
    return true;
}

Hierarchy3D::HierarchyButton3D::HierarchyButton3D(HierarchyNode* rowNode)
    : HierarchyAtom(rowNode),
      ticked_(TextureManager::Instance().GetResource(hierarchypictures::kTicked)),
      empty_(TextureManager::Instance().GetResource(hierarchypictures::kEmpty)) {}

bool Hierarchy3D::HierarchyButton3D::OnClick() {
    if (!node || !node->element) return true;
    // One shown side counts as shown: with only the left side visible, show is false and both
    // sides go off; the next click turns both on.
    const bool show = !IsShownOnASide(node->element);
    node->SetVisibleRecursive(true, true, show, show, true);
    return true;
}

void Hierarchy3D::HierarchyButton3D::Draw(Font&) {
    if (!IsLoaded(ticked_) || !IsLoaded(empty_)) return;
    DrawPicture(IsShownOnASide(node ? node->element : nullptr) ? *ticked_ : *empty_, position, size);
}

Hierarchy3D::HierarchyArrow3D::HierarchyArrow3D(HierarchyNode* rowNode)
    : HierarchyAtom(rowNode),
      picture_(TextureManager::Instance().GetResource(rowNode && IsNodeExpanded(rowNode)
                                                          ? hierarchypictures::kArrowDown
                                                          : hierarchypictures::kArrowRight)) {}

bool Hierarchy3D::HierarchyArrow3D::OnClick() {
    if (!node || !node->hasChildren) return true;
    // The flag flips first, because the slots rebuild during the emit and new arrows read it in
    // their constructor.
    FlipNodeExpanded(node);
    HierarchyChanged()();
    return true;
}

void Hierarchy3D::HierarchyArrow3D::Draw(Font&) {
    if (IsLoaded(picture_)) DrawPicture(*picture_, position, size);
}

Hierarchy3D::HierarchyLink3D::HierarchyLink3D(HierarchyNode* rowNode) : HierarchyAtom(rowNode), text(LinkText(rowNode)) {}

bool Hierarchy3D::HierarchyLink3D::OnClick() {
    if (node && node->element) SelectVRElement(node->element->GetUid());
    return true;
}

// Visibility is tested before highlighting, so a shown structure keeps its own colour even while
// highlighted. White marks a highlighted hidden structure or a row without one; other hidden
// structures are light blue.
glm::vec4 Hierarchy3D::HierarchyLink3D::CurrentColor() const {
    const Element* structure = node ? node->element : nullptr;
    if (!structure) return glm::vec4(1.0f);
    if (IsShownOnASide(structure)) {
        const ::Color c = structure->GetColor();
        // Black would vanish on the dark panel.
        if (c.r == 0 && c.g == 0 && c.b == 0 && c.a == 255) return glm::vec4(128.0f, 128.0f, 128.0f, 255.0f) / 255.0f;
        return glm::vec4(c.r, c.g, c.b, c.a) / 255.0f;
    }
    if (structure->highlighted) return glm::vec4(1.0f);
    return glm::vec4(0.5f, 0.5f, 1.0f, 1.0f);
}

void Hierarchy3D::HierarchyLink3D::Draw(Font& font) {
    const glm::vec4 c = CurrentColor();
    font.DrawText(::Color(std::uint8_t(c.r * 255.0f), std::uint8_t(c.g * 255.0f), std::uint8_t(c.b * 255.0f),
                          std::uint8_t(c.a * 255.0f)),
                  position.x, position.y, text);
}
