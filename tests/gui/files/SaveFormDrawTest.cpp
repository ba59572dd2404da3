// What the save form draws, read back: its buttons where the layout put
// them, and each row's check box showing its kind's flag. Saves a PNG.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/files/SaveForm.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/CheckBox.h"

using widgettest::Rgba;
using widgettest::Same;

namespace {

// The form is wider than the test window: the GUI is drawn at a scale of
// 200 %, two units to the pixel.
class SaveFormDraw : public widgettest::WidgetDrawFixture {
protected:
    void SetUp() override {
        WidgetDrawFixture::SetUp();
        UseGuiScale(200);
    }
    // The window pixels of a rectangle given in GUI units.
    static std::vector<Rgba> PixelsIn(int top, int left, int width, int height) {
        std::vector<Rgba> pixels;
        for (int y = top / 2; y < (top + height) / 2; ++y) {
            const std::vector<Rgba> row = Row(y, left / 2, (left + width) / 2);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        return pixels;
    }
    // The pixels of a child of the form.
    static std::vector<Rgba> PixelsOf(const Form& form, Control& child) {
        return PixelsIn(form.top + child.top, form.left + child.left, child.width, child.height);
    }
    static int Differing(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
        int count = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += Same(a[i], b[i]) ? 0 : 1;
        return count;
    }
};

}  // namespace

TEST_F(SaveFormDraw, TheButtonsAndTheTickedStateOfEachRowAreDrawn) {
    const auto form = std::make_shared<SaveForm>("SaveForm");
    root->AddChild(form);
    form->AddSaveType("Draw Tools", "The slice drawings", ".draw", [](String) { return true; });
    form->AddSaveType("Hierarchy", "The structure tree", ".info", [](String) { return true; });
    form->types[1]->checked = false;
    form->Show(true);
    Redraw();
    SaveWindowPng("save-form.png");

    std::vector<std::shared_ptr<CheckBox>> boxes;
    for (const auto& child : form->groupSaveTypes->CopyChildren())
        if (auto box = std::dynamic_pointer_cast<CheckBox>(child)) boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 2u);
    // Rows are placed inside the group; the group inside the form.
    Control& group = *form->groupSaveTypes;
    const auto boxPixels = [&](CheckBox& box) {
        return PixelsIn(form->top + group.top + box.top, form->left + group.left + box.left, box.width, box.height);
    };
    const std::vector<Rgba> ticked = boxPixels(*boxes[0]), unticked = boxPixels(*boxes[1]);
    EXPECT_GT(Differing(ticked, unticked), 10) << "a ticked and an unticked row look different";

    const std::vector<Rgba> save = PixelsOf(*form, *form->buttonSave);
    const std::vector<Rgba> cancel = PixelsOf(*form, *form->buttonCancel);
    form->buttonSave->Hide();
    form->buttonCancel->Hide();
    Redraw();
    EXPECT_GT(Differing(save, PixelsOf(*form, *form->buttonSave)), 100) << "the Save button's picture";
    EXPECT_GT(Differing(cancel, PixelsOf(*form, *form->buttonCancel)), 100) << "the Cancel button's picture";
    EXPECT_GT(Differing(save, cancel), 100) << "diskette and octagon differ";
    EXPECT_LT(form->buttonSave->top, form->buttonCancel->top) << "Cancel is below Save";
    root->RemoveChild(form);
}
