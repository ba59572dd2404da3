#pragma once
// What lies near a point: armed with "Select" (ButtonTrack), a click in a
// scene view marks the point with a crosshair, shows its coordinates and
// lists the shown structures up to MaxListedDistance away, nearest first,
// one ProximityLink per structure.
//
// Threads: the pick arrives on the mouse input thread, where the search
// runs at once; the rows are built on the render thread (OnUpdate) from the
// pending result, handed over under the form lock. Lock order: the form
// lock, then DrawLock. The mouse thread never holds both: it stores the
// result under the form lock, lets it go, then lays out under DrawLock.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/vec4.hpp>

#include "gui/frames/Form.h"

class Label;
class PictureButton;
class PictureToggleButton;
class ScrollingControl;
class VerticalControlGroup;
struct MouseEventArgs;

class ProximityForm : public Form {
public:
    using NearStructures = std::multimap<double, std::int32_t>;

    static constexpr int ToggleOffPicture = 165;
    static constexpr int ToggleOnPicture = 166;
    static constexpr int ResetPicture = 172;
    // The instructions promise structures up to this far away (mm); the
    // search itself is unlimited, the rows stop here.
    static constexpr double MaxListedDistance = 50.0;
    static constexpr const char* Instructions =
        "To track objects in proximity to the location of the pointer, enable the Track button and click anywhere "
        "on the axial, sagittal, or coronal views.  It will display any enabled objects and their distance from the "
        "selected location (up to 50 mm away).";

    // Hidden, with a close box; tracking off.
    ProximityForm(String name, int top, int left, int width, int height);
    ~ProximityForm() override;

    // The scene's click handler, under the click rule with "ButtonTrack".
    void OnPickLocation(MouseEventArgs& e, const glm::dvec4& point);
    // Marks and shows the point and searches the structures near it; the
    // rows follow at the next frame, or go at once for an empty search.
    void SetLocation(const glm::dvec4& point);
    // SetLocation's hand-over of a search's result: kept for the next frame,
    // or, when empty, the rows removed at once. Mouse input thread.
    void TakeSearchResult(NearStructures found);
    // The rows of the pending result: the nearest structure highlighted and
    // made the scene label.
    void OnUpdate() override;
    // "Reset": the crosshair and the rows go; the location text stays.
    void OnReset();

    glm::dvec4 GetLocation() const;

    std::shared_ptr<Label> instructionsLabel;
    std::shared_ptr<PictureToggleButton> buttonTrack;
    std::shared_ptr<PictureButton> buttonReset;
    std::shared_ptr<Label> locationPositionLabel;
    std::shared_ptr<VerticalControlGroup> proximityList;
    std::shared_ptr<ScrollingControl> scrollList;

private:
    void MakeControls();
    void LayOut();
    // Under DrawLock: the rows removed and the form laid out again.
    void ClearRows();

    mutable std::mutex formLock_;
    glm::dvec4 location_{0.0};     // guarded by formLock_
    NearStructures pending_;       // guarded by formLock_
    std::vector<boost::signals2::scoped_connection> connections_;
};
