#pragma once
// A rectangle in the control's local x-y plane, centred on its origin and
// facing local +Z, drawn as a rounded, bordered panel that rays can hit.
// Windows, frames, labels and buttons build on it. Sizes are metres.
#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "vr/controls/Control3D.h"

// The ray's hit with the quad of four corners (two triangles, 0-1-2 and
// 2-3-0) in front of its origin (w = 1); no hit for a degenerate ray or quad.
bool IntersectQuad(const std::array<glm::vec4, 4>& corners, const glm::vec4& origin, const glm::vec4& direction,
                   glm::vec4& hit);

class Menu3D : public Control3D {
public:
    Menu3D(Control3D* parent, const glm::mat4& local);

    void DrawBackground(const glm::mat4& world) override;
    // The children's hits, then the panel's own.
    Control3DHits Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                       const glm::vec4& direction) override;

    // Grey 0.9 while this is the root's hovered control, else 0.7.
    virtual glm::vec4 GetBorderColor() const;
    virtual glm::vec4 GetFillColor() const;
    // The ray's hit with the rectangle in front of its origin (w = 1).
    virtual bool IntersectRay(const glm::mat4& world, const glm::vec4& origin, const glm::vec4& direction,
                              glm::vec4& hit) const;
    // The ray's point on the plane through the matrix's translation with
    // its third column as normal; false for a ray parallel to the plane.
    virtual bool IntersectPlane(const glm::mat4& matrix, const glm::vec4& origin, const glm::vec4& direction,
                                glm::vec4& point) const;

    // Lower left, lower right, upper right, upper left, through the matrix.
    std::array<glm::vec4, 4> GetCorners(const glm::mat4& world) const;
    // A hit point as fractions along the panel's own edges: (0, 0) at the
    // lower left corner, (1, 1) at the upper right. 0 along a zero edge.
    glm::vec2 PanelPoint(const glm::mat4& world, const glm::vec4& hit) const;
    // The start of a trigger-driven controller handler: a let-go trigger
    // frees its device wherever the ray went (a device left recorded would
    // block every later grab); then true only for a pointing controller's
    // event while this panel is the hovered control. VR input thread.
    bool TakeTriggerEvent(std::uint32_t device, bool triggerPressed);

    glm::vec2 Size{1.0f, 1.0f};
    glm::vec4 Color{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t GrabbingDevice = -1;
    glm::mat4 GrabOffset{1.0f};

private:
    // The panel in world space, as the ray tests need it: the centre and
    // the half edges a (across) and b (up) of the quad, with what the
    // cheap rejections derive from them.
    struct PanelBounds {
        glm::vec3 centre{0.0f};
        // The squared distance of the farthest corner from the centre.
        float radiusSquared = 0.0f;
        glm::vec3 halfAcross{0.0f};
        glm::vec3 halfUp{0.0f};
        // a x b, and whether the panel is near enough to a rectangle (not
        // sheared flat) for the plane test (see RayMeetsPlaneBeside).
        glm::vec3 normal{0.0f};
        bool planeJudged = false;
        float normalLength = 0.0f;
        float acrossLength = 0.0f;
        float upLength = 0.0f;
        // How far any point of the quad reaches along a and along b, in
        // units of |a| and |b|: a.a + |a.b| and b.b + |a.b|.
        float acrossReach = 0.0f;
        float upReach = 0.0f;
    };
    // What the hover updates worked out of the panel's placement, kept for
    // the next one; read and written only by the holder of the pick turn
    // (PickCacheTurn). The bounds hold while the local matrix version, the
    // parent's stamp and the size are those they were made from. A panel
    // takes a new stamp whenever its world matrix is made anew, so a moved
    // panel takes its whole subtree with it. The fields a passed-over
    // childless panel reads come first.
    struct PickCache {
        std::uint32_t localVersion = 1u;  // odd: matches no version read
        glm::vec2 size{0.0f};
        std::uint64_t parentStamp = 0;  // 0: none, the bounds are not kept
        PanelBounds bounds;
        std::uint64_t stamp = 0;  // 0: no world matrix kept
        glm::mat4 world{0.0f};
    };

    // The pick of a control that is exactly a Menu3D (no subclass): its
    // operations are known, so they are called directly, and the hits go
    // straight into the walk's one list. With a parent stamp (the walk
    // holds the pick turn) the kept bounds are used; otherwise the parent's
    // stretch bound (see LeafMissesRay), worked out once for all its
    // children, serves the first test.
    void PickPlainInto(std::int32_t device, const glm::mat4& parentWorld, std::uint64_t parentStamp,
                       float parentStretchSquared, const glm::vec4& origin, const glm::vec4& direction,
                       Control3DHits& hits);
    // PickPlainInto for the holder of the pick turn.
    void PickKeptInto(std::int32_t device, const glm::mat4& parentWorld, std::uint64_t parentStamp,
                      const glm::vec4& origin, const glm::vec4& direction, Control3DHits& hits);
    // Makes the kept world matrix and bounds anew, under a new stamp.
    void RemakePickCache(const glm::mat4& parentWorld, std::uint64_t parentStamp);
    // The stamp of this world matrix: the kept one when it is the kept
    // matrix, bit for bit; otherwise a new one, and the bounds are dropped.
    std::uint64_t StampWorld(const glm::mat4& world);
    // Most panels of a window are childless and far from the ray: a sphere
    // around the corners, placed by the parent's matrix and widened by how
    // far that matrix can stretch a length (the sum of its squared linear
    // entries), settles such a miss before the world matrix is made. False
    // when it cannot tell; the exact test decides then.
    bool LeafMissesRay(const glm::mat4& parentWorld, float parentStretchSquared, const glm::mat4& local,
                       const glm::vec4& origin, const glm::vec4& direction) const;
    // The children's hits, in list order; plain panels take the direct way.
    // The stamp of the world matrix, or 0 when the walk keeps nothing.
    void PickChildrenInto(std::int32_t device, const glm::mat4& world, std::uint64_t worldStamp,
                          const glm::vec4& origin, const glm::vec4& direction, Control3DHits& hits) const;

    PickCache pickCache_;
};
