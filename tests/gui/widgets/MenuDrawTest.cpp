// The open menu drawn by the root, read back: over a form that was brought
// to the front after the menu opened, with its dark face, grey border and
// white entries, the entry under the mouse lit; nothing once it closes.
// Saves PNGs of the window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gui/controls/TreeState.h"
#include "gui/support/RecordingDocument.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Panel.h"
#include "support/GuiFixture.h"

using widgettest::Rgba;

namespace {

using widgettest::IsColour;

class MenuDraw : public widgettest::WidgetDrawFixture {
protected:
    void SetUp() override {
        WidgetDrawFixture::SetUp();
        doc->SetBounds(0, 0, GL::ScaledCellWidth, GL::ScaledCellHeight);
        SetLockedDocument(doc);
    }
    void TearDown() override {
        Menu::CloseOpenMenu();
        HeadControl::SetOpenMenuSource(nullptr);
        WidgetDrawFixture::TearDown();
    }
    // The real root's whole GUI draw (the open menu last), straight into the
    // window.
    void RedrawDocument() {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        testsupport::BeginGuiDrawing();
        doc->Draw();
        glFinish();
    }
    // Pixels of the colour inside the rectangle (window pixels).
    static int Count(int x0, int y0, int x1, int y1, int r, int g, int b) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += IsColour(WindowPixel(x, y), r, g, b) ? 1 : 0;
        return n;
    }

    std::shared_ptr<guitest::RecordingDocument> doc = std::make_shared<guitest::RecordingDocument>();
};

}  // namespace

TEST_F(MenuDraw, TheOpenMenuLiesOverEveryForm) {
    const auto form = std::make_shared<Panel>("Form", 20, 20, 200, 150);
    form->drawBackground = true;
    form->backgroundColor = Color(0, 160, 0, 255);
    doc->AddChild(form);
    const auto menu = std::make_shared<Menu>();
    menu->AddItem("Open");
    menu->AddItem("Close all");
    SetCurrentMouseEvent(MouseEventArgs(60, 50, 0));
    menu->Show(true);
    form->BringToFront();
    RedrawDocument();
    SaveWindowPng("menu-over-form.png");

    const int left = menu->left, top = menu->top, right = left + menu->width, bottom = top + menu->height;
    EXPECT_TRUE(IsColour(WindowPixel(left + 2, top + 1), 24, 24, 24)) << "the menu's face in its margin";
    EXPECT_TRUE(IsColour(WindowPixel(left, (top + bottom) / 2), 96, 96, 96)) << "its border";
    EXPECT_TRUE(IsColour(WindowPixel(right - 1, (top + bottom) / 2), 96, 96, 96));
    EXPECT_TRUE(IsColour(WindowPixel(left - 3, top + 5), 0, 160, 0)) << "the form beside the menu";
    EXPECT_EQ(Count(left, top, right, bottom, 0, 160, 0), 0) << "no form pixel shows through the menu";
    EXPECT_GT(Count(left, top, right, bottom, 255, 255, 255), 20) << "the entries' white text";

    const Control::ControlPtr second = menu->items->CopyChildren().at(1);
    Control::SetMouseOver(second);
    RedrawDocument();
    SaveWindowPng("menu-entry-lit.png");
    const int entryTop = top + menu->items->top + second->top;
    EXPECT_GT(Count(left, entryTop, right, entryTop + second->height, 128, 128, 255), 10)
        << "the entry under the mouse in the highlight colour";

    Control::SetMouseOver(nullptr);
    Menu::CloseOpenMenu();
    RedrawDocument();
    EXPECT_EQ(Count(left, top, right, bottom, 24, 24, 24), 0) << "a closed menu is not drawn";
    EXPECT_TRUE(IsColour(WindowPixel(left + 2, top + 1), 0, 160, 0));
}
