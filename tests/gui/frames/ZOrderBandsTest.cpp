// The bands of the root's forms: a full-window workspace lies over every
// ordinary form however often one is clicked or shown, and every standard
// form (message box, colour, save, load, prompt, progress) lies over the
// workspace, whichever was shown last.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gl/view/Viewport.h"
#include "gui/colour/ColorForm.h"
#include "gui/controls/ZOrderBands.h"
#include "gui/files/LoadForm.h"
#include "gui/files/SaveForm.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/frames/Form.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/progress/PromptForm.h"
#include "gui/support/WidgetFixture.h"

using widgettest::Click;

namespace {

class ZOrderBands : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
    }
    void TearDown() override {
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }
    template <typename F>
    std::shared_ptr<F> Add(std::shared_ptr<F> form) {
        root->AddChild(form);
        return form;
    }
    // Where the form stands among the root's children: 0 in front.
    std::size_t Place(const std::shared_ptr<Control>& form) {
        const auto children = root->CopyChildren();
        return std::size_t(std::find(children.begin(), children.end(), form) - children.begin());
    }
};

TEST_F(ZOrderBands, TheWorkspaceLiesOverOrdinaryFormsAndUnderEveryStandardForm) {
    std::vector<std::shared_ptr<Form>> standard = {
        Add(std::make_shared<MessageBoxForm>("MessageBox", 100, 100, 300, 200)),
        Add(std::make_shared<ColorForm>("ColorForm", 100, 100, 300, 200)),
        Add(std::make_shared<SaveForm>("SaveForm")),
        Add(std::make_shared<LoadForm>("LoadForm")),
        Add(std::make_shared<PromptForm>("PromptForm", [](String) {}, "Which?", "", std::vector<String>{"A"})),
        Add(MakeProgressBarForm("ProgressBarForm", 100, 100)),
    };
    const auto ordinary = Add(std::make_shared<Form>("Ordinary", 100, 100, 200, 150, false));
    const auto workspace = Add(std::make_shared<Form>("Workspace", 10, 10, 980, 780, false));
    workspace->zOrder = WorkspaceZOrder;
    // Shown last, clicked last: neither brings a form over one of a higher band.
    workspace->Show(true);
    ordinary->Show(true);
    MouseEventArgs click = Click(150, 150);
    ordinary->OnLeftClick(click);
    EXPECT_LT(Place(workspace), Place(ordinary));
    for (const auto& form : standard) {
        EXPECT_LT(Place(form), Place(workspace)) << form->name;
        form->Show(true);
        workspace->Show(true);
        EXPECT_LT(Place(form), Place(workspace)) << form->name << " after the workspace was shown";
    }
}

}  // namespace
