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
#include "anatomy/scene/BusyFlag.h"
#include "foundation/text/String.h"
#include "gui/root/ControlSlot.h"

class BodyArea;
class Element;
struct PresentationSetting;
namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2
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
    // volume sets loads the documents of the new set. The save writes the
    // alignment and lighting documents; the load reads the alignment (up to
    // its first missing element), then the lighting and the presets. Either
    // is dropped while the other, or itself, runs.
    void SaveAlignmentInformation();
    void LoadAlignmentInformation();

    // --- Scene documents and alignments ---
    //
    // Three documents per scan set, below the working directory in
    // "\Alignments\": "Alignment.", "Lighting." and "Presets." + the set's
    // key (VolumeTexture::GetHash) + ".xml". Nothing is read or written for
    // an empty key or with "--no-savefiles". Every document is written to a
    // temporary file first and then renamed over the old one, so a crash or
    // a full disk leaves the old document whole.

    // The scan set's transform and the body area's alignment back to
    // identity. The import roads and the volume form call it while a change
    // of body area may have let either go: it resets whichever exists and
    // does nothing with neither. Any thread; each transform changes under
    // its own lock.
    void ResetAlignments();
    // The view transform := (inverse template rotation, minus the template
    // translation, all four components, scale 1), then the click position to
    // the origin; nothing without a body area.
    void ReorientToBodyArea();
    // The same from the scan set's global rotation and translation; nothing
    // without both a body area and a scan set.
    void ReorientToImages();

    // The presets document of the current set through WritePresetsFile;
    // true without writing when there is no set, body area, first volume or
    // key, or with "--no-savefiles".
    bool SavePresets();
    // The presentation-setting list as a "Root" document at path. True
    // without writing while PresetSavingEnabled is off; false while another
    // presets save or load runs, or when the file could not be written (the
    // old file then stays).
    bool WritePresetsFile(const String& path);
    // Replaces the list by the records of the document at path and posts
    // "PresentationSettingsLoaded()", which emits PresentationSettingsLoaded
    // on the main thread. False while another presets save or load runs or
    // when the file cannot be read (the list then stays).
    bool LoadPresets(const String& path);
    // Under the controller's lock: starts the transition, applies the draw
    // settings, the lighting and the element statuses; after it (it posts a
    // render task) a copy of the volume status, with a scan set. Any thread.
    void ApplyPresentationSetting(const PresentationSetting& setting);
    // Saving appends a "Synk" element holding the element visibility list
    // to the element; loading reads the list from its first "Synk" child.
    // False for a missing element.
    virtual bool SerializeVisibility(bool saving, tinyxml2::XMLElement* element);

    // Emitted on the main thread after a presets load.
    boost::signals2::signal<void()> PresentationSettingsLoaded;
    // Off: no presets document is written. The presentation form turns it
    // off after loading presets from a file of its own. Any thread.
    static std::atomic<bool> PresetSavingEnabled;

    // "\Alignments\" + kind + key + ".xml" below the working directory for
    // the current scan set; "" when there is no body area, no set, no first
    // volume or no key, or with "--no-savefiles".
    String DocumentPath(const char* kind) const;

protected:
    // Puts this body area and scan set in place (either may be empty), as a
    // change of body area leaves them; for tests of the roads that meet a
    // controller without one of them.
    void ReplaceScene(std::shared_ptr<BodyArea> area, std::shared_ptr<VolumeTexture> volumes);

private:
    // Which document work runs, one byte per pair of documents: a save and
    // a load of the same pair never overlap, whichever threads call them.
    // Taken by compare-and-swap from None, given back at the end.
    BusyFlag alignmentWork_;
    BusyFlag presetsWork_;
    // Set once the transition has had its landing step past its duration;
    // cleared by every ApplyPresentationSetting.
    std::atomic<bool> transitionLanded_{false};

public:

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
    // Hands the ray caster, the scan set and the auxiliary set to the body area.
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

// The controller's body area; empty without a controller or a body area.
std::shared_ptr<BodyArea> CurrentBodyArea();

// The controller's scan set; empty without a controller or a set.
std::shared_ptr<VolumeTexture> CurrentVolumeTexture();
