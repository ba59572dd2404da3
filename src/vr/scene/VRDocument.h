#pragma once
// The VR document: the 3D scene of VR mode and one 3D control per tracked
// device. Initialize builds the tooltip and the three windows.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "foundation/text/String.h"
#include "volume/elements/OverlapInfo.h"

class Controller3D;
class Form3D;
class HierarchyWindow3D;
class TextWindow3D;
class Tooltip3D;
class VolumeFrame3D;

class VRDocument {
public:
    // The process's document, made on first use. Any thread.
    static std::shared_ptr<VRDocument> GetInstance();

    // Builds the 3D scene once the desktop document exists. Main thread.
    void Initialize();
    // Makes sure the device has its 3D control. VR input thread.
    void EnsureDeviceControl(std::uint32_t device);
    // The first step of building the interface: the tooltip, appended to
    // the 3D interface's root (null without a root). Main thread.
    std::shared_ptr<Tooltip3D> BuildTooltip();
    // Selects a structure from VR (see SelectVRElement). Any thread.
    void SelectElement(std::int32_t uid);

    // The tooltip over the highlighted structure, 1 m ahead of the headset.
    // Set by Initialize.
    std::shared_ptr<Tooltip3D> Tooltip;
    // The main window: the body area's slice with the three orientation
    // buttons under it; hidden until the menu shows it. Set by Initialize.
    std::shared_ptr<Form3D> MainWindow;
    // Information pages and structure lists, 1.5 m to the front left;
    // hidden until a page or a selection shows it. Set by Initialize.
    std::shared_ptr<TextWindow3D> TextWindow;
    // The body area's structure tree, 1.5 m to the front right; shown.
    // Set by Initialize.
    std::shared_ptr<HierarchyWindow3D> HierarchyWindow;

    // --- The volume frame ---

    // The second step of building the interface: the volume frame (no
    // panel, Size 0), appended to the root (null without a root). Main
    // thread.
    std::shared_ptr<VolumeFrame3D> BuildVolumeFrame();
    // Before each eye: the volume frame, then the tooltip, to the front of
    // the root's children, so the eye draws the tooltip first and the
    // scene's picture over it. Main thread.
    void BringSceneToFront();
    // The body-area scene in the headset. Set by Initialize.
    std::shared_ptr<VolumeFrame3D> VolumeFrame;

    // --- Tracked devices' controls ---

    // (EnsureDeviceControl above: a headset, controller, tracker or base
    // station gets its control, appended to the 3D root; every call colours
    // it by the device's role.)
    // Hides the device's control while the device is not tracked; the
    // next EnsureDeviceControl shows it again. VR input thread.
    void HideDeviceControl(std::uint32_t device);
    // The device's control; empty when none. Any thread.
    std::shared_ptr<Controller3D> GetDeviceControl(std::uint32_t device) const;
    // The first hand controller by index, other than this device, that has
    // a control; empty when none.
    std::shared_ptr<Controller3D> GetOtherController(std::uint32_t device) const;
    // At least two hand controllers have controls and all of them have the
    // trigger touched.
    bool IsTwoHandGesture() const;
    // Forgets every device control (a new VR session; tests).
    void ForgetDeviceControls();

    // --- Overlap lists ---

    // Keeps the list as received and builds its report (see
    // BuildOverlapReport), then shows it. Called on the OpenGL worker: the
    // QUV sphere posts its lists there as "VRDocument::OnOverlapsFound".
    void OnOverlapsFound(std::vector<OverlapInfo>& overlaps);
    std::vector<OverlapInfo> LastOverlaps() const;
    // How many lists arrived since the process started.
    std::uint64_t OverlapListCount() const;

    // --- Overlap report ---

    // Initialize's last step: AreaCreatedCallback hears the body area's
    // areas of interest change. Main thread.
    void ConnectAreaSignal();
    // With a scene controller and a body area, posts the overlap query of
    // the areas of interest to the OpenGL worker as
    // "VRDocument::AreaCreatedCallback". Any thread.
    void AreaCreatedCallback();
    // The query itself, one at a time: a second that starts while one runs
    // returns at once (false). OpenGL worker.
    bool RunAreaOverlapTask();
    // The last report: the filtered list, its groups and its text.
    std::vector<OverlapInfo> ReportOverlaps() const;
    std::map<std::int32_t, std::vector<OverlapInfo>> OverlapGroups() const;
    String LastReport() const;
    // Where a report is shown: the headset's text window shows the page
    // (and un-hides). Set when the text window is built; a report before
    // that is kept only. Any thread.
    void SetReportViewer(std::function<void(const String&)> show);

private:
    // The device controls are written by the input thread and read by the
    // drawing and the tools of other threads: a lock keeps the slots whole.
    mutable std::mutex deviceLock_;
    std::array<std::shared_ptr<Controller3D>, 64> deviceControls_;
    mutable std::mutex overlapLock_;
    std::vector<OverlapInfo> lastOverlaps_;
    std::uint64_t overlapLists_ = 0;
    // The report fields, under overlapLock_.
    std::vector<OverlapInfo> reportOverlaps_;
    std::map<std::int32_t, std::vector<OverlapInfo>> overlapGroups_;
    String lastReport_;
    std::function<void(const String&)> showReport_;
    // Set while the overlap task runs.
    std::atomic<bool> overlapTaskRunning_{false};
    boost::signals2::scoped_connection areaSignal_;
};
