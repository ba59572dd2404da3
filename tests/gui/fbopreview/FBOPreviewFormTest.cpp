// The preview form: the framebuffer names listed from the registry, the
// attachments offered for a chosen framebuffer and index 0 shown, another
// choice resetting the index, a name without a framebuffer ignored, the
// toggles bound to the preview, its place among the standard forms, and
// the shown form read back and saved as a PNG.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/fbopreview/FBOPreview.h"
#include "gui/fbopreview/FBOPreviewForm.h"
#include "gui/fbopreview/PreviewFixture.h"
#include "gui/root/HeadControl.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/RecordingDocument.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "support/GLTestWindow.h"

using widgettest::IsColour;

namespace {

// The form stands outside any document, so these tests call OnUpdate themselves in place of a
// frame loop.
class PreviewForm : public previewtest::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        form = std::make_shared<FBOPreviewForm>("FBOPreviewForm", 10, 10, 400, 300);
    }
    void TearDown() override {
        // A choice made on another thread can leave the release of a replaced framebuffer in the
        // queue. It is run before the form and the base fixture are taken down.
        RenderTaskQueue::RunAll();
        form.reset();
        PreviewFixture::TearDown();
    }

    // As the mouse input thread chooses: on a thread of its own.
    void ChooseOnAnotherThread(const std::shared_ptr<DropDownBox>& list, const std::string& value) {
        // The true asks the list to report the choice, as a user's selection would. Joining before
        // returning means the caller's checks see the finished effect and never race with it.
        std::thread chooser([&] { list->SelectValue(value, true); });
        chooser.join();
    }
    // The entries among the texts, in the order asked; selects silently.
    static std::vector<std::string> Offered(const std::shared_ptr<DropDownBox>& list,
                                            const std::vector<std::string>& texts) {
        // The list is probed by selecting: a text that is not an entry does not become the
        // selected text, so it is left out. The probe moves the list's selection, and the false
        // keeps the form from acting on it.
        std::vector<std::string> offered;
        for (const std::string& text : texts) {
            list->SelectText(text, false);
            if (list->GetSelectedText() == text) offered.push_back(text);
        }
        return offered;
    }

    std::shared_ptr<FBOPreviewForm> form;
};

}  // namespace

TEST_F(PreviewForm, AnEmptyRegistryLeavesTheListEmptyAndIsAskedAgainEachFrame) {
    // The registry is shared by the process and keeps its framebuffers, so the empty case can only
    // be checked when no earlier test has made one.
    if (!FrameBufferObject::RegistryNames().empty()) GTEST_SKIP() << "another test of this run made framebuffers";
    form->OnUpdate();
    EXPECT_EQ(form->framebufferList->GetCount(), 0);
    EXPECT_EQ(form->preview->GetFramebuffer(), nullptr);
    // Each entry in braces is one attachment: its clear colour, then its depth. The list was still
    // empty after the first update, so the second one asks the registry again and finds this name.
    MakeFramebuffer("Form.First", {{{1, 0, 0, 1}, 1}});
    form->OnUpdate();
    EXPECT_EQ(Offered(form->framebufferList, {"Form.First"}), std::vector<std::string>{"Form.First"});
}

TEST_F(PreviewForm, TheNamesAreListedInTheRegistrysOrderOnlyWhileTheListIsEmpty) {
    MakeFramebuffer("Form.B", {{{1, 0, 0, 1}, 1}});
    MakeFramebuffer("Form.A", {{{1, 0, 0, 1}, 1}});
    form->OnUpdate();
    const int listed = form->framebufferList->GetCount();
    // The expected count and first name come from the registry, not from the two names above,
    // because framebuffers of other tests may be listed as well.
    EXPECT_EQ(listed, int(FrameBufferObject::RegistryNames().size()));
    form->framebufferList->SelectFirst(false);
    EXPECT_EQ(form->framebufferList->GetSelectedText(), std::string(FrameBufferObject::RegistryNames().front()));
    // The name is new to the registry, but the list is already filled, so the next update must not
    // pick it up.
    MakeFramebuffer("Form.C", {{{1, 0, 0, 1}, 1}});
    form->OnUpdate();
    EXPECT_EQ(form->framebufferList->GetCount(), listed) << "a filled list stays as it is";
}

TEST_F(PreviewForm, ChoosingAFramebufferOffersItsColourAttachmentsAndShowsTheFirst) {
    const auto two = MakeFramebuffer("Form.Two", {{{1, 0, 0, 1}, 1}, {{0, 1, 0, 1}, 1}});
    form->OnUpdate();
    ChooseOnAnotherThread(form->framebufferList, "Form.Two");
    EXPECT_EQ(form->preview->GetFramebuffer(), two);
    EXPECT_EQ(form->preview->attachmentIndex, 0);
    // Choosing fills the name list afresh, which drops the selection. An empty selected text is
    // therefore normal after a choice, and the chosen framebuffer has to be read from the preview.
    EXPECT_EQ(form->framebufferList->GetSelectedText(), "") << "the names were listed again";
    EXPECT_EQ(form->framebufferList->GetCount(), int(FrameBufferObject::RegistryNames().size()));
    EXPECT_EQ(form->attachmentList->GetCount(), 2);
    // Entries are indexes counted from 0, so two attachments give "0" and "1". The "2" is asked
    // for to show that the offer stops there.
    EXPECT_EQ(Offered(form->attachmentList, {"0", "1", "2"}), (std::vector<std::string>{"0", "1"}));
}

TEST_F(PreviewForm, AnotherFramebufferResetsTheIndexToZero) {
    MakeFramebuffer("Form.Pair", {{{1, 0, 0, 1}, 1}, {{0, 1, 0, 1}, 1}});
    // The second framebuffer has two attachments as well, so index 1 would be valid for it. The
    // return to 0 comes from the new choice, not from a range check.
    const auto other = MakeFramebuffer("Form.Other", {{{0, 0, 1, 1}, 1}, {{0, 1, 1, 1}, 1}});
    form->OnUpdate();
    ChooseOnAnotherThread(form->framebufferList, "Form.Pair");
    ChooseOnAnotherThread(form->attachmentList, "1");
    // Without this the check for 0 at the end could pass simply because the index had never moved.
    ASSERT_EQ(form->preview->attachmentIndex, 1);
    ChooseOnAnotherThread(form->framebufferList, "Form.Other");
    EXPECT_EQ(form->preview->GetFramebuffer(), other);
    EXPECT_EQ(form->preview->attachmentIndex, 0);
}

TEST_F(PreviewForm, ANameWithoutAFramebufferChangesNothing) {
    const auto shown = MakeFramebuffer("Form.Shown", {{{1, 0, 0, 1}, 1}, {{0, 1, 0, 1}, 1}});
    // Find answers an unknown name with an expired pointer, which is the condition the form has to
    // handle below.
    EXPECT_TRUE(FrameBufferObject::Find("Form.Listed").expired());
    form->OnUpdate();
    ChooseOnAnotherThread(form->framebufferList, "Form.Shown");
    ChooseOnAnotherThread(form->attachmentList, "1");
    // The failed choice still empties the attachment list, but the preview keeps both the
    // framebuffer and the index 1 that were set before it.
    ChooseOnAnotherThread(form->framebufferList, "Form.Listed");
    EXPECT_EQ(form->preview->GetFramebuffer(), shown);
    EXPECT_EQ(form->preview->attachmentIndex, 1);
    EXPECT_EQ(form->attachmentList->GetCount(), 0) << "emptied by the listing";
}

TEST_F(PreviewForm, TheTogglesSetThePreviewsFlags) {
    const auto click = [](const std::shared_ptr<ToggleButton>& toggle) {
        // The click lies two units inside the toggle's corner, in the frame of the toggle's
        // parent, because left and top are relative to that.
        MouseEventArgs e = widgettest::Click(toggle->left + 2, toggle->top + 2);
        toggle->OnLeftClick(e);
    };
    EXPECT_FALSE(form->preview->ShowsDepth());
    EXPECT_FALSE(form->preview->Blends());
    click(form->showDepthToggle);
    EXPECT_TRUE(form->preview->ShowsDepth());
    EXPECT_FALSE(form->preview->Blends());
    // Blending is switched on while depth is still shown, and depth is then switched off, so the
    // last two checks show that neither toggle disturbs the other's flag.
    click(form->showBlendToggle);
    click(form->showDepthToggle);
    EXPECT_FALSE(form->preview->ShowsDepth());
    EXPECT_TRUE(form->preview->Blends());
}

TEST_F(PreviewForm, TheShownFormShowsTheChosenAttachment) {
    constexpr int ScreenWidth = 800, ScreenHeight = 600;
    MakeFramebuffer("Form.Picture", {{{1, 0.5f, 0, 1}, 1}, {{0, 1, 0, 1}, 1}});
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    // The form is rebuilt under a new root that is also the locked document, since absolute
    // positions are 0 without one. It gets top 150, left 200 and a size of 266 by 200 from the
    // screen's 800 by 600.
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    form = std::make_shared<FBOPreviewForm>("FBOPreviewForm", ScreenHeight / 4, ScreenWidth / 4, ScreenWidth / 3,
                                            ScreenHeight / 3);
    root->AddChild(form);
    form->Show(true);
    form->Update();
    ChooseOnAnotherThread(form->framebufferList, "Form.Picture");
    Redraw();
    SaveWindowPng("fbo-preview-form.png");

    const auto& preview = form->preview;
    // A preview this large keeps the sampled centre well away from its border.
    ASSERT_GT(int(preview->width), 50);
    ASSERT_GT(int(preview->height), 50);
    const int left = Control::GetAbsoluteLeft(preview);
    // GetAbsoluteTopInverted counts from the bottom of the cell, so subtracting it from the cell
    // height gives back a distance from the top, as WindowPixel expects.
    const int top = GL::ScaledCellHeight - Control::GetAbsoluteTopInverted(preview);
    // No attachment was chosen, so index 0 is shown. Its green of 0.5 reads back as 0.5 * 255 =
    // 127.5, about 128.
    EXPECT_TRUE(IsColour(WindowPixel(left + preview->width / 2, top + preview->height / 2), 255, 128, 0));
}

TEST(FBOPreviewInstall, InitializeMakesTheHiddenPreviewRightAfterTheMessageBox) {
    testsupport::TestWindow();
    // The form has to be installed before Initialize, because it is during that call that the
    // document makes its standard forms.
    InstallFBOPreviewForm();
    auto doc = std::make_shared<guitest::RecordingDocument>();
    doc->Initialize();
    // Clearing the entry afterwards does not touch the form already made for doc, which the checks
    // below still find.
    HeadControl::RegisterStandardForm(6, nullptr);

    const std::vector<Control::ControlPtr> children = doc->CopyChildren();
    const std::vector<std::string> names = guitest::Names(children);
    const auto box = std::find(names.begin(), names.end(), "MessageBox");
    ASSERT_NE(box, names.end());
    // Both assertions must be fatal, since the next line reads the entry after the box.
    ASSERT_NE(box + 1, names.end());
    EXPECT_EQ(*(box + 1), "FBOPreviewForm");
    const std::shared_ptr<FBOPreviewForm> form = GetFBOPreviewForm();
    ASSERT_TRUE(form);
    // The names were taken from this same copy of the children, so a position in one list is valid
    // in the other.
    EXPECT_EQ(children[std::size_t(box + 1 - names.begin())], form);
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(int(form->top), GL::ScaledCellHeight / 4);
    EXPECT_EQ(int(form->left), GL::ScaledCellWidth / 4);
}
