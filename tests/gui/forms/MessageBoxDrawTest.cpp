// What a shown message box draws, read back: its frame over a form behind
// it, the icon beside the message, and each shown button's face (the
// raised bevel, its picture and caption) at the place the layout gave it.
// Saves a PNG of a Yes/No question for a person to look at. A message far
// taller or wider than the GUI keeps the whole box and its OK button on the
// screen; a PNG of each.
#include <gtest/gtest.h>


#include <GL/glew.h>

#include <string>
#include <vector>

#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/frames/Form.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/support/MessageBoxFixture.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"

using testsupport::Rgba;

namespace {

// The box as the root makes it, on the test window's GUI.
class MessageBoxDraw : public widgettest::WidgetDrawFixture {
protected:
    void SetUp() override {
        WidgetDrawFixture::SetUp();
        const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
        box = std::make_shared<MessageBoxForm>("MessageBox", h / 4, w / 4, w / 2, h / 2);
        root->AddChild(box);
    }
    // Pixels of the child's window rectangle that pass the test.
    template <typename Test>
    int CountIn(const Control& child, Test test) const {
        int count = 0;
        const int x0 = box->left + child.left, y0 = box->top + child.top;
        for (int y = y0; y < y0 + child.height; ++y)
            for (int x = x0; x < x0 + child.width; ++x) count += test(WindowPixel(x, y)) ? 1 : 0;
        return count;
    }
    static bool Green(const Rgba& p) { return p.g > p.r + 60 && p.g > p.b + 60; }
    static bool Red(const Rgba& p) { return p.r > p.g + 60 && p.r > p.b + 60; }
    static bool White(const Rgba& p) { return p.r > 230 && p.g > 230 && p.b > 230; }

    std::shared_ptr<MessageBoxForm> box;
};

}  // namespace

TEST_F(MessageBoxDraw, AQuestionShowsItsButtonsFacesWhereTheLayoutPutThem) {
    const auto behind = std::make_shared<Form>("Behind", 10, 10, 230, 230, true);
    behind->SetTitle("Volume");
    root->AddChild(behind);
    behind->Show(false);
    box->Show("Quit?", "Are you sure you want to quit?", 6, nullptr);
    Redraw();
    SaveWindowPng("message-box-yes-no.png");

    const PictureButton& yes = *box->buttons[MessageBoxForm::AnswerYes];
    const PictureButton& no = *box->buttons[MessageBoxForm::AnswerNo];
    ASSERT_LT(yes.left + yes.width, no.left);
    EXPECT_GT(CountIn(yes, Green), 30) << "the check mark on Yes";
    EXPECT_EQ(CountIn(yes, Red), 0);
    EXPECT_GT(CountIn(no, Red), 30) << "the cross on No";
    EXPECT_EQ(CountIn(no, Green), 0);
    EXPECT_GT(CountIn(yes, White), 5) << "the caption";
    EXPECT_GT(CountIn(no, White), 5);
    // The raised face fills each button's rectangle: its corners are not
    // the form's background just beside it.
    for (const PictureButton* button : {&yes, &no}) {
        const int x0 = box->left + button->left, y0 = box->top + button->top;
        EXPECT_FALSE(widgettest::Same(WindowPixel(x0 + 2, y0 + button->height / 2),
                                      WindowPixel(x0 - 2, y0 + button->height / 2)))
            << button->name << ": left edge";
        EXPECT_FALSE(widgettest::Same(WindowPixel(x0 + button->width - 3, y0 + button->height - 3),
                                      WindowPixel(x0 + button->width + 2, y0 + button->height + 2)))
            << button->name << ": bottom right corner";
    }
    EXPECT_GT(CountIn(*box->icon, [](const Rgba& p) { return p.b > p.r + 60; }), 50) << "the information sign";
    int text = 0;
    for (int y = box->top + box->messageLabel->top; y < box->top + box->messageLabel->top + box->messageLabel->height; ++y)
        for (const Rgba& p : Row(y, box->left + box->messageLabel->left,
                                 box->left + box->messageLabel->left + box->messageLabel->width))
            text += White(p) ? 1 : 0;
    EXPECT_GT(text, 50) << "the message";
}

class MessageBoxDrawLarge : public MessageBoxDraw, public ::testing::WithParamInterface<messageboxtest::LargeMessage> {};

TEST_P(MessageBoxDrawLarge, TheWholeBoxAndItsOKButtonAreDrawnOnTheScreen) {
    box->ShowMessage("Shader Init Error", GetParam().make());
    Redraw();
    SaveWindowPng(std::string("message-box-") + GetParam().name + ".png");

    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    EXPECT_GE(int(box->left), 0);
    EXPECT_GE(int(box->top), 0);
    EXPECT_LE(box->left + box->width, w);
    EXPECT_LE(box->top + box->height, h);
    const PictureButton& ok = *box->buttons[MessageBoxForm::AnswerOK];
    ASSERT_LE(box->top + ok.top + ok.height, h) << "OK on the screen";
    EXPECT_GT(CountIn(ok, Green), 30) << "the check mark on OK";
    EXPECT_GT(CountIn(ok, White), 5) << "its caption";
    // The message's glyphs fill the area, and none are drawn over the
    // buttons below it.
    int text = 0;
    const Control& area = *box->messageArea;
    for (int y = box->top + area.top; y < box->top + area.top + area.height; ++y)
        for (const Rgba& p : Row(y, box->left + area.left, box->left + area.left + area.width)) text += White(p) ? 1 : 0;
    EXPECT_GT(text, 500) << "the message";
    int belowArea = 0;
    for (int y = box->top + area.top + area.height + 1; y < box->top + ok.top; ++y)
        for (const Rgba& p : Row(y, box->left + area.left, box->left + area.left + area.width))
            belowArea += White(p) ? 1 : 0;
    EXPECT_EQ(belowArea, 0) << "the message is clipped to its area";
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageBoxDrawLarge, messageboxtest::LargeMessages(),
                         messageboxtest::LargeMessageName);
