#include "vr/panels/Menu3D.h"

#include <cmath>
#include <cstring>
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

// The sum of the absolute coordinates: at least the length, without a root.
float SumOfMagnitudes(const glm::vec3& v) { return std::abs(v.x) + std::abs(v.y) + std::abs(v.z); }

// A ray that meets the panel's plane well beside the quad misses it. A
// point c + s a + r b of the quad (|s|, |r| <= 1) lies within a.a + |a.b|
// of the centre along a, and b.b + |a.b| along b, which holds for sheared
// panels too. Only a ray that meets the plane of a panel not sheared flat
// at a clear angle (more than about 6 degrees) is judged, so that the
// rounding of the plane point stays far below the margins: a tenth of a
// millimetre in a metre of the coordinates and distances involved. False
// for anything else, NaN included; the exact test decides then.
bool RayMeetsPlaneBeside(const glm::vec3& centre, const glm::vec3& halfAcross, const glm::vec3& halfUp,
                         const glm::vec3& normal, float normalLength, float acrossLength, float upLength,
                         float acrossReach, float upReach, const glm::vec3& origin, const glm::vec3& direction) {
    const float facing = glm::dot(normal, direction);
    const float directionLength = SumOfMagnitudes(direction);
    if (!(std::abs(facing) > 0.1f * normalLength * directionLength)) return false;
    const glm::vec3 toCentre = centre - origin;
    const float t = glm::dot(normal, toCentre) / facing;
    // From the centre to where the ray meets the plane.
    const glm::vec3 offset = t * direction - toCentre;
    const float margin = 1e-4f * (SumOfMagnitudes(centre) + SumOfMagnitudes(origin) +
                                  std::abs(t) * directionLength + acrossLength + upLength);
    const bool besideAcross =
        std::abs(glm::dot(offset, halfAcross)) > acrossReach * 1.001f + acrossLength * margin;
    const bool besideUp = std::abs(glm::dot(offset, halfUp)) > upReach * 1.001f + upLength * margin;
    return besideAcross || besideUp;
}

// The stamps of kept world matrices; 0 is none. Only the holder of the
// pick turn counts them.
std::uint64_t g_lastPickStamp = 0;

std::uint64_t NewPickStamp() { return ++g_lastPickStamp; }

bool SameBits(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof(glm::mat4)) == 0; }
bool SameBits(const glm::vec2& a, const glm::vec2& b) { return std::memcmp(&a, &b, sizeof(glm::vec2)) == 0; }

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
    if (HasChildren())
        PickChildrenInto(device, world, PickCacheTurn::HeldHere() ? StampWorld(world) : 0, origin, direction, hits);
    glm::vec4 hit;
    if (IntersectRay(world, origin, direction, hit))
        hits.emplace_back(glm::distance(glm::vec3(origin), glm::vec3(hit)), this);
    return hits;
}

std::uint64_t Menu3D::StampWorld(const glm::mat4& world) {
    PickCache& kept = pickCache_;
    if (kept.stamp != 0 && SameBits(world, kept.world)) return kept.stamp;
    kept.world = world;
    kept.stamp = NewPickStamp();
    kept.parentStamp = 0;
    return kept.stamp;
}

// Inlined into the walk over a parent's children, the only caller: a
// childless panel that the first test passes over then costs no call.
[[gnu::always_inline]] inline void Menu3D::PickPlainInto(std::int32_t device, const glm::mat4& parentWorld,
                                                         std::uint64_t parentStamp, float parentStretchSquared,
                                                         const glm::vec4& origin, const glm::vec4& direction,
                                                         Control3DHits& hits) {
    // The same steps as Pick, with the final overriders named: a window of
    // plain panels is picked without a virtual call or a list per panel.
    if (Control3D::IsHidden() || !Control3D::IsVisible()) return;
    if (parentStamp != 0) {
        PickKeptInto(device, parentWorld, parentStamp, origin, direction, hits);
        return;
    }
    const glm::mat4 local = Control3D::GetLocalMatrix();
    const bool hasChildren = HasChildren();
    if (!hasChildren && LeafMissesRay(parentWorld, parentStretchSquared, local, origin, direction)) return;
    const glm::mat4 world = parentWorld * local;
    if (hasChildren) PickChildrenInto(device, world, 0, origin, direction, hits);
    glm::vec4 hit;
    if (Menu3D::IntersectRay(world, origin, direction, hit))
        hits.emplace_back(glm::distance(glm::vec3(origin), glm::vec3(hit)), this);
}

[[gnu::always_inline]] inline void Menu3D::PickKeptInto(std::int32_t device, const glm::mat4& parentWorld,
                                                        std::uint64_t parentStamp, const glm::vec4& origin,
                                                        const glm::vec4& direction, Control3DHits& hits) {
    PickCache& kept = pickCache_;
    if (LocalMatrixVersion() != kept.localVersion || parentStamp != kept.parentStamp || !SameBits(Size, kept.size))
        RemakePickCache(parentWorld, parentStamp);
    if (HasChildren()) PickChildrenInto(device, kept.world, kept.stamp, origin, direction, hits);
    // IntersectRay's steps, on the kept world matrix: its sphere test, the
    // plane test that settles most rays the sphere around a wide panel
    // cannot, and the exact test.
    const PanelBounds& b = kept.bounds;
    const glm::vec3 o(origin), d(direction);
    if (RayMissesSphere(b.centre, b.radiusSquared, o, d)) return;
    if (b.planeJudged && RayMeetsPlaneBeside(b.centre, b.halfAcross, b.halfUp, b.normal, b.normalLength,
                                             b.acrossLength, b.upLength, b.acrossReach, b.upReach, o, d))
        return;
    glm::vec4 hit;
    if (IntersectQuad(GetCorners(kept.world), origin, direction, hit))
        hits.emplace_back(glm::distance(o, glm::vec3(hit)), this);
}

void Menu3D::RemakePickCache(const glm::mat4& parentWorld, std::uint64_t parentStamp) {
    PickCache& kept = pickCache_;
    kept.world = parentWorld * ReadLocalMatrix(kept.localVersion);
    kept.size = Size;
    kept.parentStamp = parentStamp;
    kept.stamp = NewPickStamp();
    // As IntersectRay and GetCorners make them.
    PanelBounds& b = kept.bounds;
    b.centre = glm::vec3(kept.world[3]);
    b.halfAcross = glm::vec3(kept.world[0]) * (Size.x / 2.0f);
    b.halfUp = glm::vec3(kept.world[1]) * (Size.y / 2.0f);
    b.radiusSquared = CornerRadiusSquared(b.halfAcross, b.halfUp);
    b.normal = glm::cross(b.halfAcross, b.halfUp);
    b.normalLength = glm::length(b.normal);
    b.acrossLength = glm::length(b.halfAcross);
    b.upLength = glm::length(b.halfUp);
    const float skew = std::abs(glm::dot(b.halfAcross, b.halfUp));
    b.acrossReach = glm::dot(b.halfAcross, b.halfAcross) + skew;
    b.upReach = glm::dot(b.halfUp, b.halfUp) + skew;
    // A panel far from square (or of no area, or not finite) is left to
    // the exact test: its normal would carry too much rounding.
    b.planeJudged = b.normalLength > 0.1f * b.acrossLength * b.upLength && std::isfinite(b.normalLength) &&
                    std::isfinite(b.acrossReach) && std::isfinite(b.upReach);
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

void Menu3D::PickChildrenInto(std::int32_t device, const glm::mat4& world, std::uint64_t worldStamp,
                              const glm::vec4& origin, const glm::vec4& direction, Control3DHits& hits) const {
    const std::shared_ptr<const ChildList> children = ChildrenForWalk();
    if (!children) return;
    // Only the way without kept bounds needs the stretch bound.
    const float stretchSquared = worldStamp == 0 ? StretchBoundSquared(world) : 0.0f;
    const std::size_t count = children->size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 1 < count) PrefetchControl((*children)[i + 1].get());
        Control3D& child = *(*children)[i];
        // Exactly this class, not a subclass that may pick otherwise.
        if (typeid(child) == typeid(Menu3D)) {
            static_cast<Menu3D&>(child).PickPlainInto(device, world, worldStamp, stretchSquared, origin, direction,
                                                      hits);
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
