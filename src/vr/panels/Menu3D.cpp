#include "vr/panels/Menu3D.h"

#include <cmath>
#include <memory>
#include <typeinfo>

#include <GL/glew.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/intersect.hpp>
#include <glm/matrix.hpp>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/controls/Programs3D.h"
#include "vr/input/ControllerChecks.h"

namespace {

// The fill darkens towards the lower left: red, green and blue of corners
// 0 to 3 are scaled by these.
constexpr std::array<float, 4> kCornerShade = {0.4f, 0.6f, 1.0f, 0.8f};

bool RayTriangle(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& a, const glm::vec3& b,
                 const glm::vec3& c, float& t) {
    glm::vec2 barycentric;
    return glm::intersectRayTriangle(origin, direction, a, b, c, barycentric, t);
}

// A cheap first test for a pick over many panels: a ray whose line passes
// the sphere farther than its radius, or that runs away from the whole
// sphere, cannot hit anything inside it. Only finite values decide a miss,
// with a margin well above float rounding; anything else (a zero or NaN
// direction, huge values) is left to the exact test.
bool RayMissesSphere(const glm::vec3& centre, float radiusSquared, const glm::vec3& origin,
                     const glm::vec3& direction) {
    const glm::vec3 toCentre = centre - origin;
    const float lengthSquared = glm::dot(direction, direction);
    const float along = glm::dot(toCentre, direction);
    const float centreSquared = glm::dot(toCentre, toCentre);
    // Both sides are scaled by |direction|^2, so it need not be a unit.
    const float reach = radiusSquared * lengthSquared * 1.001f + centreSquared * lengthSquared * 1e-5f;
    const float offLine = centreSquared * lengthSquared - along * along;
    const bool passesBeside = offLine > reach;
    const bool allBehind = along < 0.0f && along * along > reach;
    return passesBeside || allBehind;
}

// The farthest corner of a parallelogram with half edges a and b lies
// |a|^2 + |b|^2 + 2|a.b| (squared) from its centre.
float CornerRadiusSquared(const glm::vec3& a, const glm::vec3& b) {
    return glm::dot(a, a) + glm::dot(b, b) + 2.0f * std::abs(glm::dot(a, b));
}

// The sum of the squared entries of the matrix's linear part: no length
// grows under it by more than the square root of this.
float StretchBoundSquared(const glm::mat4& matrix) {
    const glm::vec3 x(matrix[0]), y(matrix[1]), z(matrix[2]);
    return glm::dot(x, x) + glm::dot(y, y) + glm::dot(z, z);
}

}  // namespace

Menu3D::Menu3D(Control3D* parent, const glm::mat4& local) : Control3D(parent, local, -1) {}

std::array<glm::vec4, 4> Menu3D::GetCorners(const glm::mat4& world) const {
    // world * (+-w, +-h, 0, 1): the centre plus or minus the scaled first
    // two columns, four vector sums in place of four matrix products.
    const glm::vec4 across = world[0] * (Size.x / 2.0f);
    const glm::vec4 up = world[1] * (Size.y / 2.0f);
    const glm::vec4 centre = world[3];
    return {centre - across - up, centre + across - up, centre + across + up, centre - across + up};
}

glm::vec4 Menu3D::GetBorderColor() const {
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    const float grey = root && root->GetHovered() == this ? 0.9f : 0.7f;
    return glm::vec4(grey, grey, grey, 1.0f);
}

glm::vec4 Menu3D::GetFillColor() const { return Color; }

void Menu3D::DrawBackground(const glm::mat4& world) {
    const std::shared_ptr<glShader> program = PanelProgram();
    if (!program) return;
    const std::array<glm::vec4, 4> corners = GetCorners(world);
    const glm::vec4 fill = GetFillColor();
    const glm::vec4 border = GetBorderColor();
    if (fill.a == 0.0f && border.a == 0.0f) return;
    std::array<glm::vec4, 4> colors;
    for (std::size_t k = 0; k < 4; ++k) colors[k] = glm::vec4(glm::vec3(fill) * kCornerShade[k], fill.a);
    glUseProgram(program->GetProgram());
    CurrentProgramId = program->GetProgram();
    glUniform4fv(0, 4, glm::value_ptr(corners[0]));
    glUniform4fv(4, 4, glm::value_ptr(colors[0]));
    glUniform2f(10, Size.x, Size.y);
    glUniform4fv(12, 1, glm::value_ptr(border));
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glUseProgram(0);
    CurrentProgramId = 0;
}

Control3DHits Menu3D::Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                           const glm::vec4& direction) {
    Control3DHits hits;
    if (IsHidden() || !IsVisible()) return hits;
    const glm::mat4 world = parentWorld * GetLocalMatrix();
    if (HasChildren()) PickChildrenInto(device, world, origin, direction, hits);
    glm::vec4 hit;
    if (IntersectRay(world, origin, direction, hit))
        hits.emplace_back(glm::distance(glm::vec3(origin), glm::vec3(hit)), this);
    return hits;
}

// Inlined into the walk over a parent's children, the only caller: a
// childless panel that the sphere test passes over then costs no call.
[[gnu::always_inline]] inline void Menu3D::PickPlainInto(std::int32_t device, const glm::mat4& parentWorld,
                                                         float parentStretchSquared, const glm::vec4& origin,
                                                         const glm::vec4& direction, Control3DHits& hits) {
    // The same steps as Pick, with the final overriders named: a window of
    // plain panels is picked without a virtual call or a list per panel.
    if (Control3D::IsHidden() || !Control3D::IsVisible()) return;
    const glm::mat4 local = Control3D::GetLocalMatrix();
    const bool hasChildren = HasChildren();
    if (!hasChildren && LeafMissesRay(parentWorld, parentStretchSquared, local, origin, direction)) return;
    const glm::mat4 world = parentWorld * local;
    if (hasChildren) PickChildrenInto(device, world, origin, direction, hits);
    glm::vec4 hit;
    if (Menu3D::IntersectRay(world, origin, direction, hit))
        hits.emplace_back(glm::distance(glm::vec3(origin), glm::vec3(hit)), this);
}

bool Menu3D::LeafMissesRay(const glm::mat4& parentWorld, float parentStretchSquared, const glm::mat4& local,
                           const glm::vec4& origin, const glm::vec4& direction) const {
    // Half edges with w = 0 are stretched by the parent's linear part
    // alone; other local matrices take the exact way.
    if (local[0].w != 0.0f || local[1].w != 0.0f) return false;
    const glm::vec3 a = glm::vec3(local[0]) * (Size.x / 2.0f);
    const glm::vec3 b = glm::vec3(local[1]) * (Size.y / 2.0f);
    const glm::vec3 centre(parentWorld * local[3]);
    return RayMissesSphere(centre, parentStretchSquared * CornerRadiusSquared(a, b), glm::vec3(origin),
                           glm::vec3(direction));
}

void Menu3D::PickChildrenInto(std::int32_t device, const glm::mat4& world, const glm::vec4& origin,
                              const glm::vec4& direction, Control3DHits& hits) const {
    const std::shared_ptr<const ChildList> children = ChildrenForWalk();
    if (!children) return;
    const float stretchSquared = StretchBoundSquared(world);
    const std::size_t count = children->size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 1 < count) PrefetchControl((*children)[i + 1].get());
        Control3D& child = *(*children)[i];
        // Exactly this class, not a subclass that may pick otherwise.
        if (typeid(child) == typeid(Menu3D)) {
            static_cast<Menu3D&>(child).PickPlainInto(device, world, stretchSquared, origin, direction, hits);
        } else {
            const Control3DHits childHits = child.Pick(device, world, origin, direction);
            hits.insert(hits.end(), childHits.begin(), childHits.end());
        }
    }
}

bool IntersectQuad(const std::array<glm::vec4, 4>& c, const glm::vec4& origin, const glm::vec4& direction,
                   glm::vec4& hit) {
    const glm::vec3 o(origin);
    const glm::vec3 d(direction);
    float t = 0.0f;
    const bool met = RayTriangle(o, d, glm::vec3(c[0]), glm::vec3(c[1]), glm::vec3(c[2]), t) ||
                     RayTriangle(o, d, glm::vec3(c[2]), glm::vec3(c[3]), glm::vec3(c[0]), t);
    // The library reports hits behind the origin too; and a degenerate ray
    // or panel must not give a NaN point.
    if (!met || !(t >= 0.0f) || !std::isfinite(t)) return false;
    const glm::vec3 point = o + t * d;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return false;
    hit = glm::vec4(point, 1.0f);
    return true;
}

bool Menu3D::IntersectRay(const glm::mat4& world, const glm::vec4& origin, const glm::vec4& direction,
                          glm::vec4& hit) const {
    // The corners are the centre plus or minus the two half edges.
    const glm::vec3 a = glm::vec3(world[0]) * (Size.x / 2.0f);
    const glm::vec3 b = glm::vec3(world[1]) * (Size.y / 2.0f);
    if (RayMissesSphere(glm::vec3(world[3]), CornerRadiusSquared(a, b), glm::vec3(origin), glm::vec3(direction)))
        return false;
    return IntersectQuad(GetCorners(world), origin, direction, hit);
}

bool Menu3D::IntersectPlane(const glm::mat4& matrix, const glm::vec4& origin, const glm::vec4& direction,
                            glm::vec4& point) const {
    // Column-major: the third column is the plane's normal, the fourth
    // holds the point the plane passes through.
    const glm::vec4 normal(glm::vec3(matrix[2]), 0.0f);
    const glm::vec4 anchor(glm::vec3(matrix[3]), 0.0f);
    const float facing = glm::dot(normal, direction);
    if (facing == 0.0f) return false;
    point = origin + direction * (glm::dot(anchor - glm::vec4(glm::vec3(origin), 0.0f), normal) / facing);
    return true;
}

glm::vec2 Menu3D::PanelPoint(const glm::mat4& world, const glm::vec4& hit) const {
    const glm::vec4 local = glm::inverse(world) * hit;
    return glm::vec2(Size.x != 0.0f ? local.x / Size.x + 0.5f : 0.0f,
                     Size.y != 0.0f ? local.y / Size.y + 0.5f : 0.0f);
}

bool Menu3D::TakeTriggerEvent(std::uint32_t device, bool triggerPressed) {
    if (!triggerPressed && GrabbingDevice == std::int32_t(device)) GrabbingDevice = -1;
    const std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    return root && root->GetHovered() == this && device != 0 && IsPointingController(device);
}
