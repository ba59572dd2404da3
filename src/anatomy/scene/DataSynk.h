#pragma once
// The scene controller: the root's background control, which receives the
// mouse events no form took, and whose update and draw run the scene's every
// frame. It holds the current body area, the scan volume set (the body
// area's own series first, then the user's volumes), the auxiliary set that
// tools and filters fill, and the ray caster it hands to every body area.
// It switches body areas (LoadBodyArea, ChangeBodyArea), steps scan slices
// on four hot keys, runs the presentation transition, tells the volume of a
// structure and turns a structure into a stencil volume.
//
// The scan series of a body area comes through the series loader of
// SceneHooks.h (the DICOM road) or else from its bitmap slices; its
// structures load on the OpenGL worker in the task "DataSynk::LoadBodyArea"
// with the progress form "ElementsProgressBarForm".
//
// Threads: made, loaded, changed, updated and drawn on the main thread; the
// mouse handlers and the structure actions run on the mouse input thread and
// the structure loading on the OpenGL worker. The members are replaced on
// the main thread while those threads read them, so each sits in a slot and
// readers take shared-pointer copies. The controller's lock guards only the
// presentation transition.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "gui/controls/Control.h"
#include "gui/root/ControlSlot.h"

class BodyArea;
class Element;
class VolumeDepthPeel;
class VolumeTexture;

class DataSynk : public Control {
public:
    // The body area's handlers emit PointerEvent, then PointerEventLate,
    // with their event and the picked world point.
    using PointerSignal = boost::signals2::signal<void(MouseEventArgs&, const glm::dvec4&)>;

    // Zero-sized, named "DataSynk", always hit; a body area without a
    // definition, a scan set, the ray caster and the auxiliary set; the
    // triggers and the four slice keys connected. Main thread, render
    // context current.
    DataSynk();
    ~DataSynk() override;

    std::shared_ptr<BodyArea> GetBodyArea() const;
    std::shared_ptr<VolumeTexture> GetVolumeTexture() const;
    std::shared_ptr<VolumeTexture> GetAuxiliaryVolumeTexture() const;
    std::shared_ptr<VolumeDepthPeel> GetRayCaster() const;
    // The body area's current slice; -1 without a body area.
    std::int32_t GetCurrentSlice() const;
    // Moves the click to the structure, through the body area.
    void GoToElement(std::int32_t uid);
    // The third row of the 2D orientation, w = 0.
    glm::dvec4 GetSliceNormal() const;
    // Window pixels to body-area 2D coordinates, as the last update left it.
    glm::dmat4 Get2DMouseMatrix() const;

    // Opens body area n with the tumour's risk uid and the data orientation
    // on the main thread: set-up from its definition, the structures posted
    // to the OpenGL worker (unless NoBodyArea), the scan series loaded here
    // (unless NoBodyAreaTexture), one update, the alignment reset. Virtual
    // so that document tests can record what they ask for.
    virtual void LoadBodyArea(std::int32_t n, std::int32_t globalRiskUid, std::int32_t dataOrientation);
    // Nothing when n is the current body-area number; otherwise leaves the
    // body area and the scan set and, for n above 0, loads n.
    virtual void ChangeBodyArea(std::int32_t n);

    // Tells the user the volume of the structure's working mesh in cubic
    // centimetres through the message box ("Volume Calculations"); without a
    // box the log keeps the message. A null structure does nothing.
    static void ShowElementVolume(const Element* element);
    // Adds the part of the first scan volume inside the structure's mesh to
    // the scan set as a new volume; see the definition for its failures.
    void MakeStencilVolume(const Element* element);

    // The scene documents' triggers: a transform change posts
    // "DataSynk::SaveAlignmentInformation" (one per drain), a change of the
    // volume sets loads the documents of the new set. The documents
    // themselves are not written or read yet: both do nothing.
    void SaveAlignmentInformation();
    void LoadAlignmentInformation();

    // Keeps a copy as the last scene mouse event, then dispatches.
    void OnMouseEvent(MouseEventArgs& e) override;
    void OnUpdate() override;
    void OnDraw() override;
    // Every key counts as handled.
    bool OnKey(int key) override;

    // ===== Mouse routing (DataSynkMouse.cpp). Mouse input thread. =====
    // Each slot, with a body area: with "Enabled2D" the event goes to the
    // body area's 2D handler of its kind through the framebuffer
    // "BodyArea2D" (none: the event is dropped for both views), converted
    // to the slice plane, its consumption ORed back; then, with
    // "Enabled3D", the 3D handler gets the event as received. A move sets
    // the arrow cursor first.
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnMiddleClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMiddleDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;
    // The event in body-area 2D world coordinates: GUI scale, the 2D mouse
    // matrix, then onto the slice plane through the click position; the
    // origin when any component is not a number.
    MouseEventArgs To2DEvent(const MouseEventArgs& e) const;

private:
    // The cameras for the body area's gestures and the texture viewer's
    // hook to the body area's 3D handlers. Main thread, every update.
    void EquipMouse(const std::shared_ptr<BodyArea>& area);
    // The body area the texture viewer's hook was last set for.
    std::weak_ptr<BodyArea> hookedArea_;
    bool hooked_ = false;

public:
    // ===== End of mouse routing. =====

    PointerSignal PointerEvent;
    PointerSignal PointerEventLate;

private:
    // Step of the transition, under the controller's lock.
    void AdvanceTransition();
    // Hands the ray caster and the scan set to the body area.
    void EquipBodyArea(BodyArea& area) const;
    // The body area's scan series into the scan set: the DICOM road, else
    // the bitmap road; the set keeps its volumes when both fail.
    void LoadScanSeries(std::int32_t n, std::int32_t globalRiskUid, std::int32_t dataOrientation);
    // Posts the structure loading of body area n to the OpenGL worker.
    void PostElementLoading(std::int32_t n);
    void ConnectTriggers();
    static void RegisterSliceKeys();

    SharedSlot<VolumeTexture> volumes_;
    SharedSlot<VolumeDepthPeel> rayCaster_;
    SharedSlot<VolumeTexture> auxiliaryVolumes_;
    SharedSlot<BodyArea> bodyArea_;

    // The 2D matrices: written by the update on the main thread, read by
    // the mouse thread.
    mutable std::mutex matrixLock_;
    glm::dmat4 mouseMatrix2D_{1.0};
    const glm::dmat4 orientation2D_{1.0};

    // Guards the presentation transition only.
    std::recursive_mutex lock_;
    std::atomic<double> transitionStart_;

    boost::signals2::scoped_connection bodyAreaTransformChanged_;
    boost::signals2::scoped_connection volumesTransformChanged_;
    boost::signals2::scoped_connection texturesChanged_;
};

// The process-wide controller: empty until the agreement is accepted.
extern SharedSlot<DataSynk> TheDataSynk;
