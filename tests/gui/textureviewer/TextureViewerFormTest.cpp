// The viewer form: its title for the name in the box, the channel toggles
// as one radio group, a typed name looked up by a render task, clicks on
// thumbnails, the scan that lists textures, and the thumbnails' sizes.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/Keyboard.h"
#include "gui/groups/ControlGroup.h"
#include "gui/textureviewer/ViewerFixture.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

// Drives one viewer form through its text box, toggles, thumbnails and Update, and reads the
// outcome from its title, its large picture and the children of its list. Typing queues a render
// task, so those tests must run the queue before the picture can change. The scan works from
// Update and keeps its position in a static counter, so tests take its value first and compare
// against that. The residency query is replaced where a texture has to count as not resident.
class ViewerForm : public viewertest::ViewerFixture {
protected:
    // The queue is static, so tasks left waiting by earlier work are run before this test's form
    // exists and cannot be mistaken for its own.
    void SetUp() override {
        ViewerFixture::SetUp();
        Keyboard::Init();
        RenderTaskQueue::RunAll();
        form = std::make_shared<TextureViewerForm>("TextureViewerForm", 40, 40, 600, 500);
        SetTextureViewerForm(form);
    }
    // Waiting tasks run while the form is still held, and the base fixture is torn down last.
    void TearDown() override {
        RenderTaskQueue::RunAll();
        form.reset();
        ViewerFixture::TearDown();
    }

    void Type(const std::string& text) {
        // The cast keeps characters above 127 from turning negative where char is signed.
        for (char c : text) form->textTextureID->OnKey(static_cast<unsigned char>(c));
    }
    static void Click(const std::shared_ptr<Control>& control) {
        MouseEventArgs e = widgettest::Click(control->left + 2, control->top + 2);
        control->OnLeftClick(e);
    }
    // Gives the captions of the checked toggles, so a group with none or several checked fails the
    // comparison as plainly as one with the wrong toggle.
    std::vector<std::string> CheckedChannels() const {
        std::vector<std::string> checked;
        for (const auto& toggle : {form->toggleAll, form->toggleRed, form->toggleGreen, form->toggleBlue,
                                   form->toggleAlpha})
            if (toggle->IsChecked()) checked.push_back(toggle->GetText());
        return checked;
    }
    // Counts instead of searching, so that a texture listed twice is noticed.
    std::size_t CountListed(const std::string& name) const {
        const auto items = form->textureList->CopyChildren();
        return std::size_t(
            std::count_if(items.begin(), items.end(), [&](const auto& item) { return item->name == name; }));
    }
    // The first list child of that name, or null when there is none; callers assert on the cast
    // result before using it.
    std::shared_ptr<Control> ListItem(const std::string& name) const {
        const auto items = form->textureList->CopyChildren();
        const auto found =
            std::find_if(items.begin(), items.end(), [&](const auto& item) { return item->name == name; });
        return found == items.end() ? nullptr : *found;
    }

    std::shared_ptr<TextureViewerForm> form;
};

// Given to SetResidencyQuery to make every texture count as not resident; the cases that need a
// resident texture pass null instead.
bool NeverResident(GLuint) { return false; }

}  // namespace

TEST_F(ViewerForm, TitleDescribesTheTextureNamedInTheBox) {
    const GLuint texture = MakeTexture(GL_RGBA8, 512, 512, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const std::string name = std::to_string(texture);
    struct Case {
        std::string text;
        bool resident;
        std::string title;
    };
    // The first and last case use the same existing texture and differ only in residency, so the
    // title must come from the query and not from the name.
    const Case cases[] = {
        {name, true, name + " = 512x512x1 w/ 4 channels, format: 0x00008058"},
        {"31000", true, "Not a Texture"},
        {name, false, "Texture Not Resident"},
    };
    for (const Case& c : cases) {
        SetResidencyQuery(c.resident ? nullptr : NeverResident);
        form->textTextureID->SetText(c.text);
        // The title is compared after a draw, as OnDraw is what brings it up to date with the box.
        form->OnDraw();
        EXPECT_EQ(form->GetText(), c.title) << c.text;
    }
}

TEST_F(ViewerForm, ChannelTogglesKeepExactlyOneChecked) {
    EXPECT_EQ(CheckedChannels(), std::vector<std::string>{"All"}) << "when made";
    Click(form->toggleRed);
    EXPECT_EQ(CheckedChannels(), std::vector<std::string>{"Red"});
    Click(form->toggleRed);
    EXPECT_EQ(CheckedChannels(), std::vector<std::string>{"Red"}) << "clicking the checked one keeps it";
    Click(form->toggleAlpha);
    EXPECT_EQ(CheckedChannels(), std::vector<std::string>{"Alpha"});
    Click(form->toggleAll);
    EXPECT_EQ(CheckedChannels(), std::vector<std::string>{"All"});
}

TEST_F(ViewerForm, ATypedNameIsShownByTheNextRenderTasksOnlyWhenItIsAResidentTexture) {
    const GLuint shown = MakeRgbaTexture(1, 1, {{1, 2, 3, 4}});
    const GLuint typed = MakeRgbaTexture(1, 1, {{1, 2, 3, 4}});
    struct Case {
        std::string text;
        bool resident;
        GLuint expected;
    };
    // Zero, text that is no number, a name without a texture and a texture that is not resident
    // must each leave the picture alone; only the last case may change it.
    const Case cases[] = {
        {"0", true, shown},   {"abc", true, shown}, {"31000", true, shown},
        {std::to_string(typed), false, shown},      {std::to_string(typed), true, typed},
    };
    for (const Case& c : cases) {
        // Each case starts again from the same picture, otherwise one wrong change would carry
        // over into the next.
        form->pictureTexture->texture = shown;
        SetResidencyQuery(c.resident ? nullptr : NeverResident);
        // Type adds characters to what the box holds, so it is emptied first.
        form->textTextureID->SetText("");
        Type(c.text);
        const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
        // Asks that the task is waiting, not how many times, as a name may be typed with several
        // keys.
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), "TextureViewerForm::OnIDChanged"), waiting.end());
        EXPECT_EQ(form->pictureTexture->texture, shown) << "nothing before the render tasks run";
        RenderTaskQueue::RunAll();
        EXPECT_EQ(form->pictureTexture->texture, c.expected) << c.text << (c.resident ? "" : " not resident");
    }
}

TEST_F(ViewerForm, ClickingAThumbnailShowsItLargeAndNamesItInTheBox) {
    const GLuint texture = MakeRgbaTexture(1, 1, {{1, 2, 3, 4}});
    // The control is not in the form's list, and its name is no guide to its texture: the number
    // expected in the box comes from its texture field.
    auto thumbnail = std::make_shared<TextureViewerControl>("Texture_1", 0, 0, 256, 256);
    thumbnail->texture = texture;
    MouseEventArgs e = widgettest::Click(5, 5);
    thumbnail->OnLeftClick(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(form->pictureTexture->texture, texture);
    EXPECT_EQ(form->textTextureID->GetText(), std::to_string(texture));
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty()) << "the box's text is set without its edit signal";
}

TEST_F(ViewerForm, TheScanListsEachNewTextureWithItsLabelAndThumbnailAndShowsTheLast) {
    // A first Update takes in the textures that exist already, so that the counts below concern
    // the two made here.
    form->Show(false);
    form->Update();
    const std::uint32_t counter = TextureViewerForm::ScanCounter();
    const std::size_t listed = form->textureList->CopyChildren().size();

    const GLuint wide = MakeTexture(GL_RGBA8, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLuint single = MakeTexture(GL_R8, 8, 8, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // One Update reaches a limited way past the counter; names further out would fail the test for
    // a reason that has nothing to do with listing.
    ASSERT_LE(single, counter + 20) << "the new names are within the probed window";
    form->Update();

    // The counter ends one past the highest name found, which is where the next scan goes on.
    EXPECT_EQ(TextureViewerForm::ScanCounter(), single + 1);
    EXPECT_EQ(form->textureList->CopyChildren().size(), listed + 6) << "a label, a thumbnail and a gap each";
    const auto label = std::dynamic_pointer_cast<Label>(ListItem("Label_" + std::to_string(wide)));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetText(), std::to_string(wide) + " = 64x32x1@4, 0x00008058");
    const auto thumbnail = std::dynamic_pointer_cast<TextureViewerControl>(ListItem("Texture_" + std::to_string(wide)));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->texture, wide);
    // At 64 wide the thumbnail keeps the texture's own size, as it is not stretched beyond it.
    EXPECT_EQ(std::make_pair(int(thumbnail->width), int(thumbnail->height)), std::make_pair(64, 32));
    const auto other = std::dynamic_pointer_cast<Label>(ListItem("Label_" + std::to_string(single)));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetText(), std::to_string(single) + " = 8x8x1@1, 0x00008229");
    EXPECT_EQ(form->pictureTexture->texture, single) << "the last texture found is shown";

    form->Update();
    EXPECT_EQ(form->textureList->CopyChildren().size(), listed + 6) << "found once";
}

TEST_F(ViewerForm, ATextureBeyondAGapInTheNamesIsListedOnce) {
    form->Show(false);
    form->Update();
    const GLuint before = MakeRgbaTexture(1, 1, {{1, 2, 3, 4}});
    GLuint gap[3] = {0, 0, 0};
    glGenTextures(3, gap);
    // A generated name becomes a texture when first bound, so binding makes three real textures
    // whose deletion leaves the hole.
    for (GLuint name : gap) glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(3, gap);
    const GLuint beyond = MakeRgbaTexture(1, 1, {{1, 2, 3, 4}});
    // The driver may hand out freed names again; then there would be no gap to cross and the test
    // would prove nothing.
    ASSERT_GT(beyond, before + 3);
    // Several frames give the scan time to get past the hole, and also show that repeated scans do
    // not list either texture again.
    for (int frame = 0; frame < 6; ++frame) form->Update();
    EXPECT_EQ(CountListed("Texture_" + std::to_string(before)), 1u);
    EXPECT_EQ(CountListed("Texture_" + std::to_string(beyond)), 1u);
    EXPECT_EQ(TextureViewerForm::ScanCounter(), beyond + 1);
}

TEST_F(ViewerForm, AHiddenFormScansNothing) {
    form->Hide();
    // Read before the texture is made, so that a scan by the hidden form would have something to
    // find and would move the counter.
    const std::uint32_t counter = TextureViewerForm::ScanCounter();
    MakeRgbaTexture(1, 1, {{1, 2, 3, 4}});
    form->Update();
    EXPECT_EQ(TextureViewerForm::ScanCounter(), counter);
    EXPECT_TRUE(form->textureList->CopyChildren().empty());
}

TEST_F(ViewerForm, AThumbnailTakesTheTexturesAspectNoWiderThanTheTexture) {
    struct Case {
        const char* name;
        int textureWidth, textureHeight;
        bool keepSize;
        int givenWidth, givenHeight;
        int width, height;
    };
    // The width is the smaller of the given and the texture's, and the height follows from the
    // aspect: 1024 x 512 given 256 becomes 256 x 128, and 64 x 32 given 300 stays 64 x 32. The
    // given height counts only with keepSize or without a texture.
    const Case cases[] = {
        {"1024 x 512 given 256", 1024, 512, false, 256, 256, 256, 128},
        {"64 x 32 given 64", 64, 32, false, 64, 10, 64, 32},
        {"64 x 32 given 300", 64, 32, false, 300, 300, 64, 32},
        {"64 x 32 given 32", 64, 32, false, 32, 300, 32, 16},
        {"keeping its size", 1024, 512, true, 256, 256, 256, 256},
        {"no texture", 0, 0, false, 256, 200, 256, 200},
    };
    for (const Case& c : cases) {
        TextureViewerControl viewer("Texture", 0, 0, 1, 1);
        viewer.keepSize = c.keepSize;
        if (c.textureWidth > 0)
            viewer.texture = MakeTexture(GL_RGBA8, c.textureWidth, c.textureHeight, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // SetBounds takes top before left, then width and height; the position must come through
        // unchanged whatever happens to the size.
        viewer.SetBounds(5, 6, c.givenWidth, c.givenHeight);
        EXPECT_EQ(std::make_pair(int(viewer.width), int(viewer.height)), std::make_pair(c.width, c.height)) << c.name;
        EXPECT_EQ(std::make_pair(int(viewer.top), int(viewer.left)), std::make_pair(5, 6)) << c.name;
    }
}
