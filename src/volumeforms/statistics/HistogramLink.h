#pragma once
// One row of the statistics form's list: "BoxSelected", which shows and
// sets StatisticsSelection (the boxes of all rows act as a radio group),
// the structure's name, and "RemoveCheckbox", which starts checked and
// removes the structure's records when unchecked.
//
// Hovering the row highlights the structure. A left click highlights it
// with its name and then, by the keys held: Alt opens the colour form on
// its colour, Shift shows it on both sides when hidden on both and hides it
// on both otherwise, Ctrl selects it in the document. A right click opens
// its structure menu. A drag that ends on the row acts as a click.
//
// Threads: made under the statistics form's lock and DrawLock; OnUpdate
// and drawing on the main thread; events on the mouse input thread.
#include <cstdint>
#include <memory>

#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"

class CheckBox;
class Element;

class HistogramLink : public Panel {
public:
    // The widest a name is shown, in GUI units.
    static constexpr int NameWidth = 190;

    // The name label: coloured by the structure's state at every draw.
    class ChildLabel : public Label {
    public:
        static constexpr Color HoverColor{128, 128, 255, 255};
        static constexpr Color WhiteShownAs{128, 128, 128, 255};

        ChildLabel(String name, Element* structure, String text);

        // Nothing without a structure.
        void OnDraw() override;
        // The arrow cursor.
        void OnMouseMove(MouseEventArgs& e) override;
        // Clicks are the row's: left unhandled and unconsumed.
        void OnLeftClick(MouseEventArgs& e) override;
        void OnRightClick(MouseEventArgs& e) override;

        // The colour the name is drawn in now.
        Color CurrentColor();

        Element* const structure;
    };

    // The structure of the uid (made when the registry lacks it), none for 0.
    HistogramLink(String name, std::int32_t uid);
    ~HistogramLink() override;

    // At (top, left + 2), width - 4 wide and as high as the content.
    void SetBounds(int top, int left, int width, int height) override;
    // "BoxSelected" checked, without signals, exactly for StatisticsSelection.
    void OnUpdate() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;

    // The structure's name, cut to NameWidth with "..." when wider.
    static String FittedName(const String& name);

    Element* const structure;
    std::shared_ptr<CheckBox> boxSelected;
    std::shared_ptr<ChildLabel> labelElementInfo;
    std::shared_ptr<CheckBox> removeCheckbox;

private:
    void Connect();
};
