#pragma once
// The toolkit's window: a top-level control with a textured frame, a title
// in its title bar and an optional close box. The user moves it by its
// title bar, resizes it by the edges that allow it and brings it to the
// front by clicking it; a drag never takes it out of reach. A derived form
// assigns `content`, which SetBounds places below the title bar and sizes
// the form around. Forms are made hidden, by make-shared, and added to the
// root.
//
// Threads: the mouse handlers and the close box run on the mouse input
// thread and write the rectangle and the drag state without a lock of their
// own, as every control does (they are atomics); drawing runs on the main
// thread. Show takes DrawLock, then DocumentLock, then ChildListLock.
#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/signals2/connection.hpp>

#include "gl/textures/TextureHandle.h"
#include "gui/controls/Control.h"
#include "gui/widgets/PictureButtons.h"

class Form : public Control {
public:
    // Frame areas under the mouse and parts of a running drag.
    static constexpr std::int32_t AreaMove = 0x1;
    static constexpr std::int32_t AreaTop = 0x2;
    static constexpr std::int32_t AreaLeft = 0x4;
    static constexpr std::int32_t AreaRight = 0x8;
    static constexpr std::int32_t AreaBottom = 0x10;

    static constexpr int FillPicture = 132;
    static constexpr int EdgePicture = 133;
    static constexpr int BottomCornerPicture = 134;
    static constexpr int TitlePicture = 116;
    static constexpr int TitleCornerPicture = 117;
    static constexpr int CloseBoxPicture = 110;
    static constexpr int CloseBoxPressedPicture = 111;
    // Around a content: 10 on the left, right and bottom, 34 at the top
    // below the title bar; a form with a content stays this far inside the
    // GUI's width and height unless the content is larger.
    static constexpr int SideMargins = 20;
    static constexpr int TopMargin = 34;
    static constexpr int VerticalMargins = 44;
    static constexpr int GuiEdgeGap = 10;

    // The width is rounded up to a multiple of 4; the form starts hidden.
    Form(String name, int topValue, int leftValue, int widthValue, int heightValue, bool withCloseBox);
    ~Form() override;

    // Its rectangle or any child's.
    bool HitTest(const MouseEventArgs& e) override;
    // Around a content: at least its preferred size plus the margins, at
    // most the GUI less 10, unless the content itself is larger.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnDraw() override;
    // The frame draws its own background.
    void DrawTexture(const TextureHandle& texture) override;
    void DrawBackground(const Color& color) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Records the frame area under the mouse and shows its cursor; always
    // consumed.
    void OnMouseMove(MouseEventArgs& e) override;
    // Clears the focus and brings the form to the front, behind any form of
    // a higher z-order.
    void OnLeftClick(MouseEventArgs& e) override;
    // Moves or resizes as the drag began, then keeps the form in reach.
    void OnLeftDrag(MouseEventArgs& e) override;
    // With bringToFront, to the front of the root, z-order kept.
    void Show(bool bringToFront) override;

    // The zones, for an event in the form's parent's frame.
    virtual bool HitTitleBar(const MouseEventArgs& e);
    virtual bool HitTopEdge(const MouseEventArgs& e);
    virtual bool HitLeftEdge(const MouseEventArgs& e);
    virtual bool HitRightEdge(const MouseEventArgs& e);
    virtual bool HitBottomEdge(const MouseEventArgs& e);
    virtual void SetTitle(String title);
    // Shows a hidden form or hides a shown one, and brings it back into the
    // GUI when its top or its middle lies outside.
    virtual void ToggleVisible(bool bringToFront);
    // Places the form in the middle of the GUI screen at its present size.
    void CentreOnGui();

    // When the form was made or last toggled, in milliseconds on the
    // program's monotonic clock.
    double GetToggleTime() const { return toggleTime_; }

    std::atomic<std::int32_t> hoverArea{0};
    std::atomic<std::int32_t> activeDrag{0};
    std::shared_ptr<Control> content;
    std::atomic<bool> resizableLeft{false};
    std::atomic<bool> resizableRight{false};
    std::atomic<bool> resizableTop{false};
    std::atomic<bool> resizableBottom{false};
    std::atomic<bool> movableX{true};
    std::atomic<bool> movableY{true};
    std::shared_ptr<PictureButton> closeBox;

protected:
    // The move and resize steps of the drag parts in `parts`, in the order
    // move, left, right, top, bottom; each resize lays the form out again.
    void ApplyDrag(std::int32_t parts, int dx, int dy);
    // Moves the form so that some of it stays inside the GUI.
    void KeepInReach();
    // Moves the form to the front of the root's children and sorts them by
    // z-order, so a higher key stays in front.
    void MoveToFrontOfRoot();

    std::unique_ptr<TextureHandle> fillPicture;
    std::unique_ptr<TextureHandle> edgePicture;
    std::unique_ptr<TextureHandle> bottomCornerPicture;
    std::unique_ptr<TextureHandle> titlePicture;
    std::unique_ptr<TextureHandle> titleCornerPicture;

private:
    std::atomic<double> toggleTime_;
    boost::signals2::scoped_connection closeConnection_;
};
