// The per-frame update: what depends on the transforms and the draw settings
// (the 2D matrices, the centre offset), the tool decorations rebuilt when
// their inputs change, the extent handed to the volume sets and the
// precession.
#include <glm/ext/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

#include "anatomy/scene/BodyArea.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "gl/meshes/BoxCorners.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/ThreadContract.h"
#include "volume/elements/BoxTubes.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Tool colours.
const Color BoundingBoxColour(255, 0, 0, 255);
const Color OriginCrosshairColour(255, 255, 0, 255);
const Color ClickCrosshairColour(0, 255, 0, 255);
const Color HoverCrosshairColour(255, 128, 0, 255);

// Each crosshair arm reaches this far from the centre, as a tube this thick.
constexpr double CrosshairArm = 25.0;
constexpr double CrosshairRadius = 0.1;

// The smallest template scale: a scale of zero would make the template
// matrix singular, and WorldToTemplate inverts it.
constexpr double SmallestTemplateScale = 1.1920928955078125e-7;

// The view scale stays within these; zero or less means 1.
constexpr double SmallestViewScale = 0.01;
constexpr double LargestViewScale = 100.0;

// Precession: still for this long after the last 3D interaction, then a
// circle of this radius once per period.
constexpr double PrecessionDelay = 10000.0;
constexpr double PrecessionPeriod = 8000.0;
constexpr double PrecessionRadius = 5.0;

// What the decorations were last built from, for every body area of the
// process (main thread only). They start at values no input has, so the
// first update builds everything; after a change of body area only what
// differs is rebuilt.
constexpr double NoPosition = -3.4028234663852886e38;
struct RememberedInputs {
    glm::dmat4 templateMatrix{-5.0};
    glm::dvec4 click{NoPosition};
    glm::dvec4 hover{NoPosition};
    glm::dvec4 origin{NoPosition};
};

RememberedInputs& Remembered() {
    static RememberedInputs inputs;
    return inputs;
}

bool ShownOrHighlighted(const Element& element) {
    return element.shownLeft || element.shownRight || element.highlighted;
}

// Three tubes through p along the axes, in place of the element's meshes.
void AttachCrosshair(Element* element, const glm::dvec3& p) {
    Element::DetachObject(element);
    const glm::dvec3 axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    for (const glm::dvec3& a : axes) {
        Element::AttachObject(element,
                              ComplexObject::MakeCylinder(p - CrosshairArm * a, p + CrosshairArm * a, CrosshairRadius),
                              Element::KindTool);
    }
}

// A crosshair that starts hidden: the user shows it like any structure.
Element* MakeCrosshair(ElementGroup& tools, const char* name, const Color& colour) {
    Element* element = Element::CreateCustom(name);
    element->SetColor(colour);
    ElementGroup::AddElement(&tools, element, true);
    Element::SetVisible(element, {.left = false, .right = false, .emit = true});
    return element;
}

// Rebuilds the crosshair around `at` (mapped to template space by toTemplate)
// when it is shown and `at` differs from the remembered position.
template <class ToTemplate>
void RefreshCrosshair(Element* element, const glm::dvec4& at, glm::dvec4& remembered, ToTemplate toTemplate) {
    if (!ShownOrHighlighted(*element)) return;
    if (at == remembered) return;
    remembered = at;
    AttachCrosshair(element, glm::dvec3(toTemplate(at)));
}

}  // namespace

void BodyArea::Update() {
    CHECK_MAIN_THREAD();
    // Each set reads this body area's extent later through the pointer.
    const auto anchor = [this](const std::shared_ptr<VolumeTexture>& set, std::weak_ptr<VolumeTexture>& anchored) {
        double* extent = &grid_.extent.x;
        if (const std::shared_ptr<VolumeTexture> old = anchored.lock(); old && old != set) {
            if (old->GetViewAnchor() == extent) old->SetViewAnchor(nullptr);
        }
        anchored = set;
        if (set) set->SetViewAnchor(extent);
    };
    anchor(GetScanVolumes(), anchoredScanVolumes_);
    anchor(GetAuxiliaryVolumes(), anchoredAuxiliaryVolumes_);

    const Grid grid = GetGrid();
    {
        std::lock_guard hold(drawingLockA_);
        drawingA_.SetEraserRadius(
            float(0.51 * glm::length(glm::dvec3(grid.voxelSizeX, grid.voxelSizeY, grid.sliceThickness))));
    }
    {
        std::lock_guard hold(transformLock_);
        double& scale = view_.scale;
        if (scale <= 0.0) scale = 1.0;
        scale = std::clamp(scale, SmallestViewScale, LargestViewScale);
    }
    UpdateCentreOffset();

    const double rotateDegrees = CurrentSettings.Frame().Rotate2DDegrees;
    const glm::dmat4 identity(1.0);
    const glm::dvec3 half = grid.extent * 0.5;
    const glm::dmat4 zoom = glm::translate(identity, half) *
                            glm::scale(identity, glm::dvec3(GetZoom2DX(), GetZoom2DY(), 1.0)) *
                            glm::translate(identity, -half);
    // Turned about the centre of the extent without the translation back:
    // the slice pass's pan places the turned picture.
    const glm::dmat4 rotation = glm::translate(identity, half) *
                                glm::rotate(identity, rotateDegrees * 0.017453292519943295, glm::dvec3(0.0, 0.0, 1.0));
    Set2DMatrices(zoom, rotation);

    {
        std::lock_guard hold(transformLock_);
        for (int axis = 0; axis < 3; ++axis) {
            if (std::abs(template_.scale[axis]) < SmallestTemplateScale) template_.scale[axis] = SmallestTemplateScale;
        }
    }

    UpdateBoundingBox();
    UpdateCrosshairs();
    // One call serves the three groups: the element framebuffer is shared.
    ElementGroup::CreateElementFBO();
    if (CurrentSettings.Frame().EnabledPrecess) UpdatePrecession();
}

void BodyArea::UpdateBoundingBox() {
    if (!boundingBox_) {
        boundingBox_ = Element::CreateCustom("Bounding Box");
        boundingBox_->SetColor(BoundingBoxColour);
        Element::SetVisible(boundingBox_,
                            {.left = bool(boundingBox_->shownLeft), .right = bool(boundingBox_->shownRight), .emit = true});
        ElementGroup::AddElement(&bodyAreaTools_, boundingBox_, true);
    }
    if (!(boundingBox_->shownLeft && boundingBox_->shownRight && boundingBox_->highlighted)) return;
    const glm::dmat4 templateMatrix = GetTemplateMatrix();
    glm::dmat4& remembered = Remembered().templateMatrix;
    if (templateMatrix == remembered) return;
    remembered = templateMatrix;
    // The group draws the box through the template matrix again: it acts
    // twice, as the outline has always been drawn.
    AttachBoxTubes(boundingBox_, ExtentCorners(GetGrid().extent, templateMatrix));
}

void BodyArea::UpdateCrosshairs() {
    if (!originCrosshair_) originCrosshair_ = MakeCrosshair(bodyAreaTools_, "Origin Crosshair", OriginCrosshairColour);
    if (!clickCrosshair_) clickCrosshair_ = MakeCrosshair(bodyAreaTools_, "Click Crosshair", ClickCrosshairColour);
    if (!hoverCrosshair_) hoverCrosshair_ = MakeCrosshair(bodyAreaTools_, "Hover Crosshair", HoverCrosshairColour);

    RememberedInputs& remembered = Remembered();
    const auto worldToTemplate = [this](const glm::dvec4& p) { return WorldToTemplate(p); };
    RefreshCrosshair(clickCrosshair_, GetClickPosition(), remembered.click, worldToTemplate);
    RefreshCrosshair(hoverCrosshair_, GetHoverPosition(), remembered.hover, worldToTemplate);
    const glm::dvec4 origin = glm::inverse(GetTemplateMatrix()) * glm::dvec4(GetGrid().extent * 0.5, 1.0);
    RefreshCrosshair(originCrosshair_, origin, remembered.origin, [](const glm::dvec4& p) { return p; });
}

void BodyArea::UpdatePrecession() {
    const double elapsed = MonotonicMilliseconds() - GetInteractionTime();
    glm::dvec3 precession(0.0);
    bool circling = elapsed >= PrecessionDelay;
    // The circling starts and goes on on the clock, with no event to wake
    // the loop.
    if (circling)
        FrameDemand::Request();
    else
        FrameDemand::RequestAt(GetInteractionTime() + PrecessionDelay + 1.0);
    if (circling) {
        const double t = std::fmod(elapsed - PrecessionDelay, PrecessionPeriod) / 1000.0 * 6.2831854820251465 * 0.125;
        precession = glm::dvec3(PrecessionRadius * std::cos(t), PrecessionRadius * std::sin(t), 0.0);
    }
    const auto change = [&](CurrentDrawSettings& settings) {
        if (circling) {
            settings.Rotate3DPrecession.x = precession.x;
            settings.Rotate3DPrecession.y = precession.y;
        } else {
            settings.Rotate3DPrecession = glm::dvec3(0.0);
        }
    };
    // The live record for the next frames, the frame's copy for this one's
    // camera.
    CurrentSettings.Update(change);
    CurrentSettings.AdjustFrame(change);
}

void BodyArea::ReleaseViewAnchors() {
    double* extent = &grid_.extent.x;
    for (const std::shared_ptr<VolumeTexture>& set :
         {anchoredScanVolumes_.lock(), anchoredAuxiliaryVolumes_.lock(), GetScanVolumes(), GetAuxiliaryVolumes()}) {
        if (set && set->GetViewAnchor() == extent) set->SetViewAnchor(nullptr);
    }
}

double BodyArea::GetZoom2DX() {
    const CurrentDrawSettings& settings = CurrentSettings.Frame();
    const double zoom = (double(settings.Zoom2D.x) + 0.5) * double(settings.Zoom2D.z);
    return settings.Flip2D.x ? -zoom : zoom;
}

double BodyArea::GetZoom2DY() {
    const CurrentDrawSettings& settings = CurrentSettings.Frame();
    const double zoom = (double(settings.Zoom2D.y) + 0.5) * double(settings.Zoom2D.z);
    return settings.Flip2D.y ? -zoom : zoom;
}

glm::dmat4 BodyArea::GetSliceFitMatrix(std::int32_t width, std::int32_t height, const glm::dmat4& matrix) const {
    const glm::dvec3 extent = GetGrid().extent;
    double d = 1.0;
    if (std::min({extent.x, extent.y, extent.z}) > 0.0) d = double(std::min(width, height)) / glm::length(extent);
    return matrix * glm::scale(glm::dmat4(1.0), glm::dvec3(d));
}
