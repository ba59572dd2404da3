// What the preview draws, read back: black inside its border without a
// framebuffer or a valid index, else the chosen colour or depth attachment
// stretched over it, blended or not. And the hand-over of a framebuffer
// from another thread, whose replaced one is let go on the main thread.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <memory>
#include <thread>

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/controls/GuiColors.h"
#include "gui/fbopreview/FBOPreview.h"
#include "gui/fbopreview/PreviewFixture.h"

using widgettest::IsColour;

namespace {

class PreviewDraw : public previewtest::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        // Tasks left in the queue by earlier tests are run first, so they cannot interfere with
        // what this test draws or counts.
        RenderTaskQueue::RunAll();
        // Top 20, left 30 and a size of 100 by 60 place the preview at x 30 to 130 and y 20 to 80
        // of the window.
        preview = std::make_shared<FBOPreview>("FBO_Preview", 20, 30, 100, 60);
        root->AddChild(preview);
    }
    void TearDown() override {
        RenderTaskQueue::RunAll();
        PreviewFixture::TearDown();
    }
    // Drawn over a grey window, so the black area shows.
    void RedrawOnGrey() {
        // The clear colour is GL state that outlives the call, so it is put back to black once the
        // frame is drawn.
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        Redraw();
        glClearColor(0, 0, 0, 1);
    }
    // Takes a point relative to the preview's top left corner and adds its left 30 and top 20.
    // These repeat the numbers in SetUp and have to change with them.
    testsupport::Rgba Inside(int x, int y) { return WindowPixel(30 + x, 20 + y); }

    std::shared_ptr<FBOPreview> preview;
};

}  // namespace

TEST_F(PreviewDraw, WithoutAFramebufferOrAValidIndexOnlyABlackAreaInItsBorderIsDrawn) {
    // With two attachments the valid indexes are 0 and 1, so -1 and 2 are the nearest invalid ones
    // on either side.
    const auto framebuffer = MakeFramebuffer("Preview.Nothing", {{{1, 0, 0, 1}, 1}, {{0, 1, 0, 1}, 1}});
    struct Case {
        const char* name;
        bool withFramebuffer;
        int index;
    };
    for (const Case& c : {Case{"no framebuffer", false, 0}, Case{"index -1", true, -1}, Case{"index 2", true, 2}}) {
        preview->SetFramebuffer(c.withFramebuffer ? framebuffer : nullptr);
        preview->attachmentIndex = c.index;
        RedrawOnGrey();
        EXPECT_TRUE(IsColour(Inside(50, 30), 0, 0, 0)) << c.name;
        EXPECT_TRUE(IsColour(Inside(50, 0), DefaultBorderColor.r, DefaultBorderColor.g, DefaultBorderColor.b))
            << c.name << ": the top border";
        // The sample at y = 90 is ten below the preview's bottom edge at 80, where the grey of the
        // cleared window has to remain.
        EXPECT_TRUE(IsColour(WindowPixel(30 + 50, 20 + 70), 128, 128, 128)) << c.name << ": nothing below";
    }
}

TEST_F(PreviewDraw, ShowsTheChosenColourAttachmentStretchedWithItsTopRowAtTheTop) {
    auto framebuffer = MakeFramebuffer("Preview.Colour", {{{1, 0, 0, 1}, 1}, {{0, 1, 0, 1}, 1}});
    // The bottom half of attachment 0 blue: rows are stored bottom first.
    framebuffer->Bind();
    framebuffer->SelectBuffer(0, 0, 1);
    // The scissor box limits the clear to the lowest four rows. Without it the whole attachment
    // would turn blue.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 4);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    // The window's framebuffer is bound again before GL_BACK is selected, because that buffer
    // exists only there. Otherwise the next redraw would go into the attachment.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);

    preview->SetFramebuffer(framebuffer);
    preview->attachmentIndex = 0;
    RedrawOnGrey();
    EXPECT_TRUE(IsColour(Inside(50, 10), 255, 0, 0)) << "the top row at the top";
    EXPECT_TRUE(IsColour(Inside(50, 50), 0, 0, 255));
    EXPECT_TRUE(IsColour(Inside(97, 3), 255, 0, 0)) << "stretched to the top right corner";
    EXPECT_TRUE(IsColour(Inside(3, 57), 0, 0, 255)) << "and to the bottom left one";
    // Only attachment 0 was repainted, so attachment 1 is still green all over and shows that the
    // index picks the image.
    preview->attachmentIndex = 1;
    RedrawOnGrey();
    EXPECT_TRUE(IsColour(Inside(50, 30), 0, 255, 0));
}

TEST_F(PreviewDraw, TheDepthFlagShowsTheDepthAttachmentAsItsStoredGrey) {
    const auto framebuffer = MakeFramebuffer("Preview.Depth", {{{1, 0, 0, 1}, 0.25f}, {{0, 1, 0, 1}, 0.75f}});
    preview->SetFramebuffer(framebuffer);
    struct Case {
        int index;
        int grey;
    };
    std::atomic_ref<bool>(preview->showDepth).store(true);
    // The attachments have different depths, so the index matters here too: 0.25 * 255 = 63.75
    // gives 64, and 0.75 * 255 = 191.25 gives 191. Equal channels show that the depth is drawn as
    // grey.
    for (const Case& c : {Case{0, 64}, Case{1, 191}}) {
        preview->attachmentIndex = c.index;
        RedrawOnGrey();
        const testsupport::Rgba pixel = Inside(50, 30);
        EXPECT_NEAR(pixel.r, c.grey, 1) << c.index;
        EXPECT_EQ(pixel.r, pixel.g);
        EXPECT_EQ(pixel.r, pixel.b);
    }
}

TEST_F(PreviewDraw, TheBlendFlagMixesByTheAttachmentsAlpha) {
    const auto framebuffer = MakeFramebuffer("Preview.Blend", {{{1, 1, 1, 0.5f}, 1}});
    preview->SetFramebuffer(framebuffer);
    preview->attachmentIndex = 0;
    struct Case {
        bool blend;
        int red;
    };
    // White with alpha 0.5 mixes with the preview's own black area: 0.5 * 255 + 0.5 * 0 is about
    // 128. Had it mixed with the grey window instead, the result would be near 191.
    for (const Case& c : {Case{false, 255}, Case{true, 128}}) {
        std::atomic_ref<bool>(preview->blend).store(c.blend);
        RedrawOnGrey();
        EXPECT_NEAR(Inside(50, 30).r, c.red, 1) << (c.blend ? "blended" : "not blended");
    }
}

TEST_F(PreviewDraw, AFramebufferReplacedOnAnotherThreadIsLetGoOnTheMainThread) {
    std::weak_ptr<FrameBufferObject> first;
    GLuint firstId = 0;
    {
        const auto made = MakeFramebuffer("Preview.HandOver", {{{1, 0, 0, 1}, 1}});
        first = made;
        // The id is kept separately, because GL has to be asked about it after the object is gone.
        firstId = made->id;
        preview->SetFramebuffer(made);
    }
    // A resize replaces it in the registry: the preview is its last owner.
    const auto resized = FrameBufferObject::Get("Preview.HandOver", 1, 16, 16).lock();
    ASSERT_NE(resized.get(), first.lock().get());

    // Deleting a GL framebuffer needs a current context, which this thread lacks. The preview
    // therefore passes the replaced one to the task queue, and it lives until RunAll below.
    std::thread chooser([&] { preview->SetFramebuffer(resized); });
    chooser.join();
    EXPECT_EQ(preview->GetFramebuffer(), resized);
    EXPECT_FALSE(first.expired()) << "not let go on the thread without a context";
    EXPECT_TRUE(glIsFramebuffer(firstId));
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(glIsFramebuffer(firstId)) << "its GL framebuffer deleted";
}

TEST_F(PreviewDraw, ChoicesOnAnotherThreadWhileDrawingShowOneWholeFramebuffer) {
    const auto red = MakeFramebuffer("Preview.Red", {{{1, 0, 0, 1}, 1}});
    // Green has a second attachment and red has not, so index 1 is valid for one and not for the
    // other. When red meets index 1 the preview is black, which is why black is accepted as well.
    const auto green = MakeFramebuffer("Preview.Green", {{{0, 1, 0, 1}, 1}, {{0, 1, 0, 1}, 1}});
    preview->attachmentIndex = 0;
    std::atomic<bool> stop{false};
    std::thread chooser([&] {
        for (int i = 0; !stop; ++i) {
            preview->SetFramebuffer(i % 2 ? red : green);
            // The index changes every third step and the framebuffer every second, so the loop
            // runs through all four pairings.
            preview->attachmentIndex = i % 3 == 0 ? 1 : 0;
        }
    });
    for (int frame = 0; frame < 40; ++frame) {
        Redraw();
        const testsupport::Rgba pixel = Inside(50, 30);
        // The check is non-fatal so that the loop always reaches the stop and join below.
        // Returning with the thread still joinable would end the program.
        EXPECT_TRUE(IsColour(pixel, 255, 0, 0) || IsColour(pixel, 0, 255, 0) || IsColour(pixel, 0, 0, 0))
            << "frame " << frame;
    }
    stop = true;
    chooser.join();
}
