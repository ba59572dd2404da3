#pragma once
// A form docked to one edge of the GUI: drawn as a plain grey panel with a
// tab on its inner side that carries its title and an auto-hide toggle.
// With auto-hide on it slides out of sight a second after the mouse left
// it (not while a menu is open), leaving a 3-unit sliver and the tab, and
// slides back when the mouse comes over the sliver or the tab. A right
// click offers "Movable", which detaches it into an ordinary movable form
// with a minimize box that docks it again. While detached it behaves as a
// Form in everything but its per-frame update.
//
// Time comes from the program's monotonic clock, so tests drive the slides
// with a ManualClock.
//
// Threads: the update and the drawing run on the main thread, the mouse
// handlers, the minimize box and "Movable" on the mouse input thread; the
// fields both touch are atomics (the auto-hide flag, bound to the toggle,
// through atomic references). The docked drawing takes no DrawLock and
// sets no clip.
#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"
#include "gui/widgets/CheckBox.h"

class MinimalForm : public Form {
public:
    static constexpr std::int32_t StateHidden = 0;
    static constexpr std::int32_t StateHiding = 1;
    static constexpr std::int32_t StateShowing = 2;
    static constexpr std::int32_t StateShown = 3;

    static constexpr std::int32_t EdgeNone = 0;
    static constexpr std::int32_t EdgeTop = 1;
    static constexpr std::int32_t EdgeLeft = 2;
    static constexpr std::int32_t EdgeBottom = 3;
    static constexpr std::int32_t EdgeRight = 4;

    // The drag part of a drag that began on the tab.
    static constexpr std::int32_t AreaTab = 0x20;

    static constexpr int MinimizeBoxPicture = 114;
    static constexpr int MinimizeBoxPressedPicture = 115;
    static constexpr Color DockedBackground{36, 36, 36, 255};
    static constexpr Color DockedBorder{96, 96, 96, 255};
    // How long the mouse must be away before the form starts to hide.
    static constexpr double HideDelayMilliseconds = 1000;
    // What stays on screen of a hidden form.
    static constexpr int Sliver = 3;

    MinimalForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~MinimalForm() override;

    void Draw() override;
    // Its rectangle, its children or the tab.
    bool HitTest(const MouseEventArgs& e) override;
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    // Docks, slides and keeps the tab's size; see MinimalForm.cpp.
    void OnUpdate() override;
    void OnDraw() override;
    void OnMouseMove(MouseEventArgs& e) override;
    // A click on the tab flips auto-hide.
    void OnLeftClick(MouseEventArgs& e) override;
    // Offers "Movable" while docked.
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    // No title bar while docked.
    bool HitTitleBar(const MouseEventArgs& e) override;

    virtual void DrawTab(int x, int y, int w, int h);
    virtual void DrawHorizontalTab();
    virtual void DrawVerticalTab();
    virtual bool HitTab(const MouseEventArgs& e);

    // Docks to the edge (0 none) with auto-hide on for an edge, and puts the
    // toggle on the tab once.
    void SetAutoHideEdge(std::int32_t edge, bool slide);
    // From shown with auto-hide on: starts sliding out.
    void StartHide();
    // From hidden: starts sliding in and brings the form to the front.
    void StartShow();
    // Into an ordinary movable form, 20 taller for the title bar.
    void Detach();
    // Back to the docked rectangle, auto-hide off (the minimize box).
    void Dock();

    bool IsAutoHide();
    void SetAutoHide(bool value);

    std::atomic<std::int32_t> autoHideState{StateShown};
    std::atomic<std::int32_t> dockEdge{EdgeNone};
    std::atomic<std::int32_t> slideRemaining{0};
    std::atomic<double> lastInsideTime;
    // Whether the last update saw the pointer outside. Main thread.
    bool outsideSeen_ = false;
    std::atomic<double> slideStartTime{0};
    std::atomic<std::int32_t> tabLength{0};
    std::atomic<std::int32_t> titleWidth{0};
    std::shared_ptr<CheckBox> autoHideBox;
    std::atomic<bool> allowDetach{true};
    std::atomic<bool> detached{false};
    std::shared_ptr<PictureButton> minimizeBox;

private:
    // The toggle on the tab, by the edge.
    void PlaceToggle();
    // The signed slide from shown to hidden at the edge.
    int HideDistance();
    // One step of the running slide.
    void SlideStep();
    // Where the state puts the form at its edge.
    void PlaceAtEdge();

    bool autoHide_ = false;  // bound to autoHideBox; accessed through atomic references
    std::atomic<std::int32_t> savedLeft{0}, savedTop{0}, savedWidth{0}, savedHeight{0};
    std::atomic<bool> savedMovableX{false}, savedMovableY{false};
    boost::signals2::scoped_connection dockConnection_;
};
