#pragma once
// The process-wide state element drawing reads: the cutting plane and model
// matrix of the group pass being drawn, the opacities, the linked
// displacement volume, the wireframe toggle, and the plane arithmetic the
// uniforms need. The body-area passes set it on the main thread before each
// group pass (Element::SetDrawState); the passes and Element::SetDrawUniforms
// read a copy.
//
// The linked volume is given as its data texture's GL name and its physical
// size: elements sit below the volume data, so the caller holds the volume
// for the pass.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

#include "foundation/text/Color.h"

struct ElementDrawState {
    // A point of the cutting plane and its normal ("Position", "Normal").
    glm::dvec4 planePosition{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 planeNormal{0.0, 0.0, 1.0, 0.0};
    // Applied to the mesh vertices ("Alignment").
    glm::dmat4 modelMatrix{1.0};
    float opacity = 1.0f;
    float leftOpacity = 1.0f;
    float rightOpacity = 1.0f;
    // The displacement volume's 3D data texture (GL name, 0: none), whose
    // texels hold offsets as fractions of its physical size, the extent.
    std::uint32_t linkedVolume = 0;
    glm::dvec3 extent{1.0};
};

namespace elementdrawing {

// "OutlineThickness", never changed.
constexpr float OutlineThickness = 0.25f;
// "MidlinePlane": a point v lies on the left when dot(v, plane) <= 0. The
// patient's left is the template's larger x (as in DICOM's patient
// coordinates, and as the scene's queries and the clip planes count it), so
// the plane's normal points to the smaller x.
inline glm::dvec4 MidlinePlane() { return {-1.0, 0.0, 0.0, 0.0}; }

// The colours the drawing picks for a state of the element: the outline of
// a highlighted element, the outline of a member drawn only because of the
// wireframe toggle, and the fill of a highlighted closed mesh.
inline const Color HighlightColor{255, 0, 0, 255};
inline const Color WireframeColor{0, 0, 255, 255};
inline const Color HighlightFillColor{25, 25, 255, 255};

// A copy of the state the last Element::SetDrawState stored.
ElementDrawState GetDrawState();

// The "Wire" toggle of the main controls: when on, the members filed under
// the wireframe parent uid are drawn in slice views even when hidden.
// Written by a form thread, read by drawing and picking.
void SetWireframe(bool on);
bool IsWireframe();
// The parent uid the toggle applies to; 0, and nothing changes it.
std::int32_t WireframeParentUid();

// The body area's centring translation, which the 3D pass stores: a
// code-built program's "MidlinePlane" is the midline carried through it.
void SetCentringTranslation(const glm::dmat4& m);
glm::dmat4 GetCentringTranslation();

// Conservative rasterisation (GL_CONSERVATIVE_RASTERIZATION_NV) on or off,
// where the driver lists GL_NV_conservative_raster; elsewhere (llvmpipe
// among them) the enum is GL_INVALID_ENUM on every draw, so lines and
// outlines are drawn plainly. Main thread, render context current.
void ConservativeRaster(bool on);

// Tests only: the next Element::MakeCrossSectionShaders fetches the
// programs again.
void ForgetCrossSectionShaders();

}  // namespace elementdrawing

// The plane (a, b, c, d), evaluated at x as a*x + b*y + c*z + d, carried
// through m applied about the point (0.5, 0.5, 0.5): the identity keeps a
// plane with a unit normal, a translation by t moves a plane by -t.
glm::dvec4 TransformPlane(const glm::dvec4& plane, const glm::dmat4& m);
