#pragma once
// A section's heading row in the report: the Enabled toggle (the heading's
// shown flag in the heading table), Up and Down, and the heading's name.
// Its signals ask the report form to move the section; the form does the
// moving and rebuilds at the next drain.
//
// Threads: built on the thread that rebuilds the report (the main thread);
// events and signals on the mouse input thread; GetClipboardText on any.
#include <memory>

#include <boost/signals2/signal.hpp>

#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "info/report/ClipboardBufferControl.h"
#include "info/report/ReportTables.h"

class DownButton;
class PictureToggleButton;
class UpButton;

class DiagnosticHeading : public Panel, public ClipboardBufferControl {
public:
    static constexpr int EnabledOffPicture = 197;
    static constexpr int EnabledOnPicture = 196;
    static constexpr Color Highlight{128, 128, 255, 255};
    static constexpr Color Plain{255, 255, 255, 255};

    using HeadingSignal = boost::signals2::signal<void(const DiagHeader&)>;

    // The name, light blue under the mouse; clicks go to the row.
    class HeadingLabel : public Label {
    public:
        HeadingLabel(String text, int widthValue);
        void OnDraw() override;
        void OnLeftClick(MouseEventArgs& e) override;
        void OnRightClick(MouseEventArgs& e) override;
        Color LabelColour();

        std::weak_ptr<DiagnosticHeading> row;
    };

    explicit DiagnosticHeading(const DiagHeader& heading);
    ~DiagnosticHeading() override;
    // Connects the parts to the row; once, after the row is shared.
    void Initialize();

    // Keeps the top, left and width; the height is always the layout's.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;

    void OnLeftClick(MouseEventArgs& e) override;
    // Opens the menu "Move To Top", "Move Up", "Move Down", "Move To Bottom".
    void OnRightClick(MouseEventArgs& e) override;
    // "\r\n", the trimmed name, "\r\n" while the heading is enabled.
    String GetClipboardText() override;

    const DiagHeader& GetHeading() const { return heading_; }

    HeadingSignal Clicked;
    HeadingSignal MoveUpRequested;
    HeadingSignal MoveDownRequested;
    HeadingSignal MoveToTopRequested;
    HeadingSignal MoveToBottomRequested;

    std::shared_ptr<PictureToggleButton> toggle;
    std::shared_ptr<UpButton> upButton;
    std::shared_ptr<DownButton> downButton;
    const String clipboardName;
    std::shared_ptr<HeadingLabel> label;

private:
    const DiagHeader heading_;
};
