// The control map the end-to-end tests read: every shown control under the
// root with its path and its rectangle in window pixels, nothing below a
// hidden control.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/document/ControlMap.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/controls/Control.h"
#include "support/GLTestWindow.h"

namespace {

class ControlMapText : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        saved_ = GL::GuiScalePercent;
    }
    void TearDown() override {
        GL::GuiScalePercent = saved_;
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
    }
    // A root with a form holding a button, and a hidden form with a child.
    std::shared_ptr<Control> Tree() {
        auto root = std::make_shared<Control>("Doc", 0, 0, GL::ScaledCellWidth, GL::ScaledCellHeight);
        auto form = std::make_shared<Control>("Form", 100, 200, 300, 150);
        form->AddChild(std::make_shared<Control>("Button", 20, 10, 40, 30));
        root->AddChild(form);
        auto hidden = std::make_shared<Control>("Hidden", 0, 0, 50, 50);
        hidden->hidden = true;
        hidden->AddChild(std::make_shared<Control>("Inside", 0, 0, 10, 10));
        root->AddChild(hidden);
        return root;
    }

private:
    int saved_ = 100;
};

}  // namespace

// At 100 % a GUI unit is a pixel; at 200 % the GUI is 2000 x 1600 units,
// each half a pixel.
TEST_F(ControlMapText, ListsShownControlsWithTheirWindowRectangles) {
    struct Case {
        int scale;
        const char* text;
    };
    const Case cases[] = {{100, "Doc\t0 0 1000 800\nDoc.Form\t200 100 300 150\nDoc.Form.Button\t210 120 40 30\n"},
                          {200, "Doc\t0 0 1000 800\nDoc.Form\t100 50 150 75\nDoc.Form.Button\t105 60 20 15\n"}};
    for (const Case& c : cases) {
        GL::GuiScalePercent = c.scale;
        GL::ResizeWindow(1000, 800);
        EXPECT_EQ(DescribeShownControls(*Tree()), c.text) << c.scale << " %";
    }
}

// The open menu is no child of the root, yet it is shown: it follows the
// tree, its entries in their order under their shared path, placed in the
// root's units as the tree is.
TEST_F(ControlMapText, ListsTheOpenMenuAfterTheTreeWithEachEntryInOrder) {
    GL::GuiScalePercent = 100;
    GL::ResizeWindow(1000, 800);
    auto menu = std::make_shared<Control>("Menu", 600, 300, 120, 40);
    auto entries = std::make_shared<Control>("Menu", 3, 3, 114, 34);
    entries->AddChild(std::make_shared<Control>("MenuItem", 0, 0, 114, 17));
    entries->AddChild(std::make_shared<Control>("MenuItem", 17, 0, 114, 17));
    menu->AddChild(entries);
    EXPECT_EQ(DescribeShownControls(*Tree(), menu),
              "Doc\t0 0 1000 800\nDoc.Form\t200 100 300 150\nDoc.Form.Button\t210 120 40 30\n"
              "Doc.Menu\t300 600 120 40\nDoc.Menu.Menu\t303 603 114 34\nDoc.Menu.Menu.MenuItem\t303 603 114 17\n"
              "Doc.Menu.Menu.MenuItem\t303 620 114 17\n");
    const auto root = Tree();
    root->hidden = true;
    EXPECT_EQ(DescribeShownControls(*root, menu), "") << "nothing over a hidden root";
}

TEST_F(ControlMapText, AHiddenRootListsNothing) {
    const auto root = Tree();
    root->hidden = true;
    EXPECT_EQ(DescribeShownControls(*root), "");
}
