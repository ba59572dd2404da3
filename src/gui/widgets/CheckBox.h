#pragma once
// The on/off control bound to a bool it toggles on every click, optionally
// with inverted sense; every change is announced by `changed` and, by the
// variable's new value, by `checked` or `unchecked`. It draws a cross in a
// bordered box or one of two pictures; while the left button is held over
// it the box already shows the state a click will give. It draws no
// caption: forms put a Label beside it. CheckBoxGroup makes a set of boxes
// behave as radio buttons.
//
// Threads: clicks run on the mouse input thread, which writes the variable
// and fires the signals; drawing reads the variable on the main thread, so
// the variable is read and written whole through atomic references. A
// bound variable must outlive the box or be unbound first (Bind with none).
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "gl/textures/TextureHandle.h"
#include "gui/controls/Control.h"
#include "gui/widgets/BoundField.h"

class CheckBox : public Control {
public:
    using StateSignal = boost::signals2::signal<void(std::shared_ptr<CheckBox>, bool)>;

    static constexpr int CheckedPicture = 129;
    static constexpr int UncheckedPicture = 131;
    static constexpr int IndeterminatePicture = 148;

    // 12 x 12, or a line of DefaultFont + 4 square in picture style.
    CheckBox(String name, int topValue, int leftValue, bool* variable = nullptr, bool invert = false,
             bool pictureStyle = true);
    ~CheckBox() override;

    // Moves only, as a button does.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    void OnDraw() override;
    void OnLeftClick(MouseEventArgs& e) override;
    // Shows the context menu when there is one; consumed either way.
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;

    virtual void SetText(String value);
    virtual void SetTextColour(Color colour);

    // The variable, negated with the invert flag.
    bool IsChecked();
    // No variable binds the box's own state and clears the invert flag.
    void Bind(bool* variable, bool invert);
    // The same for a field of a live record or an atomic (a volume's
    // hidden flag); an unbound accessor binds the box's own state.
    void Bind(FieldAccessor<bool> field, bool invert);
    // Sets the variable to true (an inverted box then shows unchecked);
    // with fire, `changed` and then `checked`.
    void Check(bool fire);
    // Sets the variable to false; fires nothing.
    void Uncheck();

    StateSignal changed;
    StateSignal checked;
    StateSignal unchecked;
    const bool pictureStyle;

protected:
    // Checked, or unchecked while the left button is held over the box: what
    // a click would make it.
    bool IsShownOn();

private:
    bool ReadVariable();
    void WriteVariable(bool value);

    bool ownState_ = false;  // accessed through atomic references
    BoundField<bool> field_;
    std::atomic<bool> invert_{false};
    std::unique_ptr<TextureHandle> checkedPicture_;
    std::unique_ptr<TextureHandle> uncheckedPicture_;
    std::unique_ptr<TextureHandle> indeterminatePicture_;
};

// Check without firing, or Uncheck.
void SetCheckBoxSilently(const std::shared_ptr<CheckBox>& box, bool value);

// Radio semantics over a set of boxes: checking one unchecks the others
// without firing their signals. It holds its boxes weakly and its
// connections end with it. Made with make-shared before boxes are added.
class CheckBoxGroup : public std::enable_shared_from_this<CheckBoxGroup> {
public:
    // Ignores an empty box.
    void Add(const std::shared_ptr<CheckBox>& box);
    std::vector<std::weak_ptr<CheckBox>> GetBoxes();
    // The sender checked silently, every other box that still exists
    // unchecked.
    void OnChecked(const std::shared_ptr<CheckBox>& sender, bool value);
    // The first existing checked box in the order of addition; empty when
    // none.
    std::shared_ptr<CheckBox> GetChecked();

private:
    std::mutex lock_;
    std::vector<std::weak_ptr<CheckBox>> boxes_;  // guarded by lock_
};
