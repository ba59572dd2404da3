// The "Image" tab: a folder's pictures listed as thumbnails on the OpenGL
// worker (here the test thread takes the worker's tasks off its queue and
// runs them with its context), lowest first, each path once, other files
// tested and skipped; "Clear" after a scan posted before it; a small picture
// at its own size with "+" at its lower right; "+" through the mouse input
// thread opens the prompt whose answers reach the billboard and text hooks;
// and the thumbnails as drawn, large pictures letterboxed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/Viewport.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/progress/PromptForm.h"
#include "gui/root/HeadControl.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/PictureControl.h"
#include "import/browser/BrowserPanelFixture.h"
#include "import/browser/ImageFilePreview.h"
#include "import/browser/ImageImportHooks.h"
#include "import/browser/ImageSelectionForm.h"
#include "import/support/DicomFixtures.h"
#include "import/studies/StudyRowSupport.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/dialogs/OpenFolderDialog.h"
#include "support/GuiFixture.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;
using namespace browsertest;
using importtest::ScratchFolder;
using studiestest::WaitFor;

namespace {

const fs::path PictureFixtures = VELKORA_PICTURE_FIXTURES_DIR;

// Copies every file of a generated picture folder into `target`.
void CopyPictures(const std::string& fixture, const fs::path& target) {
    // The folder may exist already, so two fixtures can share one target. Their file names must
    // then differ, since copy_file throws when the destination exists.
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(PictureFixtures / fixture))
        fs::copy_file(entry.path(), target / entry.path().filename());
}

std::string FileName(const String& path) {
    const std::string text = path;
    // Accepts both separators, as the tests join paths with either. Without a separator
    // find_last_of answers npos, npos + 1 wraps to 0 and the whole text is returned.
    return text.substr(text.find_last_of("/\\") + 1);
}

// Posted GL tasks stay in the queue until a test calls RunWorker, so each test decides when a
// scan, a clear or an import really happens and can look at the state before and after it.
class ImagePanel : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        panel = ImageSelectionForm::Create("ImageSelectionForm", 0, 0, 1000, 700);
        ImageSelectionFormSlot.Set(panel);
        doc->AddChild(panel);
        doc->Relayout();
    }
    void TearDown() override {
        // Tasks a test left behind run while the panel still exists; otherwise they would stay in
        // the shared queue and turn up among the names the next test compares.
        RunWorker();
        // Lets the thumbnails go, and their textures with them, before the base fixture is torn
        // down.
        panel->listImages->ClearChildren();
        // The recorders of ImagePrompt capture the fixture, so the hooks are emptied before it is
        // destroyed.
        SetBillboardImageHook({});
        SetTextWindowImageHook({});
        platform::UseSystemFileDialogs();
        ImageSelectionFormSlot.Set(nullptr);
        doc->RemoveChild(panel);
        panel.reset();
        PanelFixture::TearDown();
    }

    // Runs what the OpenGL worker's queue holds, in order, on this thread;
    // the names of the tasks run.
    static std::vector<std::string> RunWorker() {
        std::vector<std::string> names;
        // The sentinel marks the end of what was queued at the call, so an empty queue gives an
        // empty list and Take is not called again after it. A task posted by a body that runs here
        // lands behind the sentinel and waits for the next call.
        PostGLTask("Sentinel", [] {});
        for (;;) {
            NamedTask task = GLTaskQueue().Take();
            if (task.name == "Sentinel") return names;
            names.push_back(task.name);
            task.body();
        }
    }
    // The picture file names of the list, in list order.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (const auto& preview : panel->GetPreviews()) names.push_back(FileName(preview->GetPath()));
        return names;
    }
    // The folder scanned through "Disc" and the scripted folder dialog.
    void ScanThroughDisc(const fs::path& folder) {
        platform::UseScriptedFileDialogs({folder.string()});
        panel->OnLoadClicked();
        // The chosen path is kept before the completion runs, which the
        // dialog stays open for.
        ASSERT_TRUE(WaitFor([&] {
            // Both conditions are needed. A closed dialog alone would also be true before it has
            // opened, and the chosen path alone would be true while the completion that posts the
            // scan may still be running.
            return panel->folderDialog->GetChosenPath() == String(folder.string()) && !panel->folderDialog->IsOpen();
        }));
        // "Disc" itself only posts the scan; the files are read here, on the test thread. Exactly
        // one task is expected, so a scan posted twice fails.
        EXPECT_EQ(RunWorker(), std::vector<std::string>{"ImageSelectionForm::LoadFolder"});
    }
    // Answers null for a file that is not listed, so callers assert the result before using it.
    std::shared_ptr<ImageFilePreview> Preview(const std::string& file) const {
        for (const auto& preview : panel->GetPreviews())
            if (FileName(preview->GetPath()) == file) return preview;
        return nullptr;
    }

    std::shared_ptr<ImageSelectionForm> panel;
};

TEST_F(ImagePanel, ListsPicturesLowestFirstThenNarrowestAndTestsButSkipsOtherFiles) {
    ScratchFolder scratch("image-sizes");
    CopyPictures("sizes", scratch.Native("pictures"));
    testsupport::LogCapture log;
    ScanThroughDisc(scratch.Native("pictures"));
    // Height decides first: wide.png is 32 high and leads. The other two are equally high, so the
    // narrower tall.png precedes square.png.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"wide.png", "tall.png", "square.png"}));
    const String notes = scratch.Text("pictures") + "\\notes.txt";
    EXPECT_TRUE(log.HasMessage("Creating new Directory"));
    // The text file has to be tested but not added, which the list alone could not show; the log
    // tells a file that was skipped after the test from one that was never looked at.
    EXPECT_TRUE(log.HasMessage("Testing Image File: " + std::string(notes)));
    EXPECT_FALSE(log.HasMessage("Adding Image File: " + std::string(notes)));
    EXPECT_TRUE(log.HasMessage("Adding Image File: " + std::string(scratch.Text("pictures") + "\\wide.png")));
    EXPECT_FALSE(panel->loadPatients->disabled);
    EXPECT_TRUE(panel->progressForm->IsHidden());
}

TEST_F(ImagePanel, TheSameFolderTwiceListsEachPictureOnce) {
    ScratchFolder scratch("image-twice");
    CopyPictures("sizes", scratch.Native("pictures"));
    // Both scans are queued before either runs, so the second one meets the thumbnails the first
    // has just made and must add none of them again.
    panel->LoadFolder(scratch.Text("pictures"));
    panel->LoadFolder(scratch.Text("pictures"));
    EXPECT_EQ(RunWorker(), (std::vector<std::string>{"ImageSelectionForm::LoadFolder", "ImageSelectionForm::LoadFolder"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"wide.png", "tall.png", "square.png"}));
}

TEST_F(ImagePanel, APictureLoadedElsewhereUnderItsPathIsNotListed) {
    ScratchFolder scratch("image-elsewhere");
    CopyPictures("sizes", scratch.Native("pictures"));
    const String tall = scratch.Text("pictures") + "\\tall.png";
    ASSERT_EQ(TextureManager::Instance().LoadFile(tall), TextureResult::Done);
    // The handle stands for another user of the texture, such as a billboard. A scan leaves out a
    // path whose texture is already loaded, so tall.png is missing from the list although its file
    // is in the folder.
    std::unique_ptr<TextureHandle> billboard = TextureManager::Instance().Get(tall);
    panel->LoadFolder(scratch.Text("pictures"));
    RunWorker();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"wide.png", "square.png"}));
    // Handed back explicitly, so that the texture does not stay in the shared manager for later
    // tests.
    TextureManager::Instance().Release(billboard);
}

TEST_F(ImagePanel, ClearLogsEmptiesTheListAndPressedDuringAScanRunsAfterIt) {
    ScratchFolder scratch("image-clear");
    CopyPictures("sizes", scratch.Native("pictures"));
    testsupport::LogCapture log;
    // Neither call does its work yet. The clear is queued behind the scan and therefore removes
    // the rows the scan is still to add; run in the other order it would leave three pictures
    // listed.
    panel->LoadFolder(scratch.Text("pictures"));
    panel->ClearFolder();
    EXPECT_EQ(RunWorker(), (std::vector<std::string>{"ImageSelectionForm::LoadFolder", "ImageSelectionForm::ClearFolder"}));
    EXPECT_TRUE(log.HasMessage("Clearing Loaded Collections"));
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(panel->listImages->CopyChildren().empty());
    // The thumbnails gave their textures back: the same folder lists again.
    panel->LoadFolder(scratch.Text("pictures"));
    RunWorker();
    // A texture that was still loaded would keep its picture off the list, as it does for one
    // loaded elsewhere, so three rows prove that all three were released.
    EXPECT_EQ(Listed().size(), 3u);
}

TEST_F(ImagePanel, OrderPicturesByHeightThenWidthThenThoseWithoutTexturesThenOtherControls) {
    ScratchFolder scratch("image-order");
    CopyPictures("sizes", scratch.Native("pictures"));
    // An empty file name makes a picture control with an empty path, which stands for one without
    // a texture.
    const auto picture = [&](const std::string& file) -> Control::ControlPtr {
        return std::make_shared<PictureControl>("Image", 0, 0, 256, 256,
                                                file.empty() ? String() : scratch.Text("pictures/" + file));
    };
    const Control::ControlPtr wide = picture("wide.png"), tall = picture("tall.png"), square = picture("square.png");
    const Control::ControlPtr wideAgain = picture("wide.png"), bare = picture(""), bareToo = picture("");
    const Control::ControlPtr other = std::make_shared<Label>("Other", 0, 0, 0, "other", Label::AlignLeft);
    const auto preview = ImageFilePreview::Create("ImagePreview", scratch.Text("pictures/tall.png"));
    // A thumbnail inside a layout, to show that the comparison looks through wrappers to the
    // picture within. This one holds tall.png, so the 32 pixel high wide.png goes before it.
    const Control::ControlPtr wrapped = std::make_shared<FixedSizeLayout>(preview);
    const Control::ControlPtr previewOfWide = ImageFilePreview::Create("ImagePreview", scratch.Text("pictures/wide.png"));
    struct Case {
        const char* what;
        Control::ControlPtr a, b;
        bool before;
    };
    // Unequal pairs are mostly asked in both directions. Equal ones answer false, as a sort's
    // comparison must: two items that each claimed to come before the other would break the sort.
    const std::vector<Case> cases = {
        {"lower height first", wide, tall, true},
        {"higher height after", tall, wide, false},
        {"equal heights: narrower first", tall, square, true},
        {"equal heights: wider after", square, tall, false},
        {"equal sizes keep their order", wide, wideAgain, false},
        {"a texture before none", square, bare, true},
        {"none after a texture", bare, square, false},
        {"neither has a texture", bare, bareToo, false},
        {"missing after anything", nullptr, wide, false},
        {"anything before missing", wide, nullptr, true},
        {"another control after a picture", other, bare, false},
        {"a picture before another control", bare, other, true},
        {"wrapped thumbnails reduce to their pictures", previewOfWide, wrapped, true},
        {"and the other way round", wrapped, previewOfWide, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareImagePreviews(c.a, c.b), c.before) << c.what;
}

TEST_F(ImagePanel, ASmallPictureShowsAtItsOwnSizeWithPlusAtItsLowerRightInFront) {
    ScratchFolder scratch("image-small");
    CopyPictures("sizes", scratch.Native("pictures"));
    panel->LoadFolder(scratch.Text("pictures"));
    RunWorker();
    const auto wide = Preview("wide.png");
    ASSERT_TRUE(wide);
    // The positions compared below come from the layout, so a frame's update runs first.
    doc->Update();
    const auto picture = wide->GetPicture();
    const auto button = wide->GetImportButton();
    ASSERT_TRUE(picture && button);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 32);
    // The lower edges meet here and the right edges in the next check, so the button lies inside
    // the picture's corner and moves with the picture's own size, not with that of the 256 x 256
    // thumbnail.
    EXPECT_EQ(button->top + button->height, picture->top + picture->height);
    EXPECT_EQ(button->left + button->width, picture->left + picture->width);
    EXPECT_EQ(wide->GetFirst(), button);
    // Innermost control of a list item: the picture.
    EXPECT_EQ(wide->GetShared(), picture);
}

TEST_F(ImagePanel, AThumbnailMadeWithoutAContextIsSetUpOnTheWorker) {
    ScratchFolder scratch("image-deferred");
    CopyPictures("sizes", scratch.Native("pictures"));
    std::shared_ptr<ImageFilePreview> preview;
    // An OpenGL context is current on one thread at a time, so the new thread has none and Create
    // cannot build the picture there. It posts the setup instead, and the join makes sure the
    // pointer is written before it is read.
    std::thread([&] { preview = ImageFilePreview::Create("ImagePreview", scratch.Text("pictures/wide.png")); }).join();
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->GetPicture());
    // Until the setup has run there is no inner picture to answer, so the thumbnail answers
    // itself.
    EXPECT_EQ(preview->GetShared(), preview);
    EXPECT_EQ(RunWorker(), std::vector<std::string>{"ImageFilePreview::SetupControls"});
    ASSERT_TRUE(preview->GetPicture());
    EXPECT_EQ(preview->GetPicture()->width, 64);
}

// The prompt's answers, with recorders in the hooks or with empty hooks.
class ImagePrompt : public ImagePanel {
protected:
    // Every prompt test starts from a listed and laid out thumbnail, because the click on "+"
    // needs its position. If wide.png is missing, the fatal assertion keeps the test body from
    // running.
    void SetUp() override {
        ImagePanel::SetUp();
        CopyPictures("sizes", scratch.Native("pictures"));
        panel->LoadFolder(scratch.Text("pictures"));
        RunWorker();
        wide = Preview("wide.png");
        ASSERT_TRUE(wide);
        doc->Update();
    }
    // Kept out of SetUp so that a test can also run with the hooks empty. ImagePanel's TearDown
    // takes the recorders out again.
    void RecordHooks() {
        SetBillboardImageHook([this](const String& path) { billboards.push_back(path); });
        SetTextWindowImageHook([this](const String& text, const String& title) {
            texts.push_back(text);
            titles.push_back(title);
        });
    }
    // "+" clicked through the mouse input thread; the prompt it opened.
    std::shared_ptr<PromptForm> ClickPlus() {
        // Asks the thumbnail for its prompt after the click; the result is null if the click
        // opened none, which callers assert.
        const auto [x, y] = studiestest::Middle(doc, wide->GetImportButton());
        ClickAt(x, y);
        return wide->GetPrompt();
    }
    void Answer(const std::shared_ptr<PromptForm>& prompt, const std::string& answer) {
        // Walks a copy of the children, since the click closes the prompt and takes it out of the
        // document. The button is found by its caption, and a caption that matches none fails the
        // test.
        for (const Control::ControlPtr& button : prompt->CopyChildren()) {
            if (button->GetText() != answer) continue;
            const auto [x, y] = studiestest::Middle(doc, button);
            ClickAt(x, y);
            return;
        }
        FAIL() << "no button " << answer;
    }
    void ExpectClosed(const std::shared_ptr<PromptForm>& prompt) {
        // Closing has three parts: the prompt is hidden, the document no longer holds it, and the
        // modal slot is empty. A prompt that was merely hidden would fail the other two checks.
        EXPECT_TRUE(prompt->IsHidden());
        EXPECT_FALSE(doc->HasChild(prompt));
        EXPECT_FALSE(doc->modalControl.Get());
    }

    // As a member the folder exists before SetUp copies into it and lasts until after TearDown, so
    // the pictures stay on disk as long as the thumbnails are in use.
    ScratchFolder scratch{"image-prompt"};
    std::shared_ptr<ImageFilePreview> wide;
    std::vector<String> billboards, texts, titles;
};

TEST_F(ImagePrompt, PlusOpensTheModalPromptWithItsTwoAnswers) {
    const auto prompt = ClickPlus();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->name, "ImagePromptForm");
    EXPECT_FALSE(prompt->IsHidden());
    EXPECT_TRUE(doc->HasChild(prompt));
    EXPECT_EQ(doc->modalControl.Get(), prompt);
    std::vector<std::string> answers;
    // Only buttons count as answers; other children of the prompt are passed over. The comparison
    // also fixes the order of the two.
    for (const Control::ControlPtr& child : prompt->CopyChildren())
        if (std::dynamic_pointer_cast<Button>(child)) answers.push_back(child->GetText());
    EXPECT_EQ(answers, (std::vector<std::string>{"Body Area in 3D", "Text Window in 2D"}));
}

TEST_F(ImagePrompt, BodyAreaIn3DReachesTheBillboardHookOnTheWorkerWithThePath) {
    RecordHooks();
    const auto prompt = ClickPlus();
    ASSERT_TRUE(prompt);
    Answer(prompt, "Body Area in 3D");
    ExpectClosed(prompt);
    // The prompt is already closed while the import is only queued; the hook is reached when the
    // worker's task runs.
    EXPECT_TRUE(billboards.empty());
    EXPECT_EQ(RunWorker(), std::vector<std::string>{"ImageFilePreview::Import"});
    EXPECT_EQ(billboards, std::vector<String>{wide->GetPath()});
    EXPECT_TRUE(texts.empty());
}

TEST_F(ImagePrompt, TextWindowIn2DReachesTheTextHookOnTheMainThreadWithTheMarkupAndTitle) {
    RecordHooks();
    const auto prompt = ClickPlus();
    ASSERT_TRUE(prompt);
    Answer(prompt, "Text Window in 2D");
    ExpectClosed(prompt);
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    // Searched for instead of compared with the whole queue, because other tasks may be waiting
    // for the main thread as well.
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), String("HTMLForm::ShowText")), waiting.end());
    RenderTaskQueue::RunAll();
    EXPECT_EQ(texts, std::vector<String>{"<({" + wide->GetPath() + "})>"});
    EXPECT_EQ(titles, std::vector<String>{"Image: " + wide->GetPath()});
    // This answer goes through the main thread's queue alone, so the worker must have nothing to
    // run.
    EXPECT_TRUE(RunWorker().empty());
    EXPECT_TRUE(billboards.empty());
}

TEST_F(ImagePrompt, WithEmptyHooksEitherAnswerOnlyClosesThePrompt) {
    for (const char* answer : {"Body Area in 3D", "Text Window in 2D"}) {
        SCOPED_TRACE(answer);
        const auto prompt = ClickPlus();
        ASSERT_TRUE(prompt);
        Answer(prompt, answer);
        ExpectClosed(prompt);
        // Both queues are run after each answer, so that anything the answer posted is carried out
        // within its own round, before the next prompt opens.
        RunWorker();
        RenderTaskQueue::RunAll();
    }
    EXPECT_TRUE(billboards.empty());
    EXPECT_TRUE(texts.empty());
}

// Read back: a large picture letterboxed into its thumbnail, a small one at
// its own size, each with the green "+" at its lower right corner.
class ImagePanelPicture : public ImagePanel {
protected:
    // Made once the fixture's context is current.
    void SetUp() override {
        ImagePanel::SetUp();
        screen = std::make_unique<widgettest::OffscreenScreen>(1600, 1000);
    }
    void TearDown() override {
        // Released before the base teardown, while the context it was made in is still there.
        screen.reset();
        ImagePanel::TearDown();
    }
    void Paint() {
        screen->Bind();
        doc->Update();
        // Opaque black everywhere else, so a pixel outside a picture cannot pass for the orange or
        // red the test looks for.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        testsupport::BeginGuiDrawing();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        doc->Draw();
        glDisable(GL_BLEND);
        glFinish();
    }
    // The window position of a control's top-left corner.
    std::pair<int, int> Corner(const Control::ControlPtr& target) {
        const auto [x, y] = studiestest::Middle(doc, target);
        // Takes half the size off the middle: a picture 256 x 128 has its corner 128 to the left
        // and 64 above. Pixel checks then use offsets within the picture.
        return {x - target->width / 2, y - target->height / 2};
    }
    static bool Near(const testsupport::Rgba& p, int r, int g, int b) {
        // Each channel may be off by up to 39, which leaves room for the colour shifts of JPEG
        // compression: 250, 130, 10 passes as 255, 140, 0, while black does not.
        return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
};

TEST_F(ImagePanelPicture, ALargePictureIsLetterboxedAndASmallOneKeepsItsSizeEachWithPlus) {
    ScratchFolder scratch("image-picture");
    CopyPictures("large", scratch.Native("pictures"));
    CopyPictures("sizes", scratch.Native("pictures"));
    panel->LoadFolder(scratch.Text("pictures"));
    RunWorker();
    Paint();
    testsupport::GuiFixture::SaveWindowPng("image-panel.png");
    const auto photo = Preview("photo.jpg"), wide = Preview("wide.png");
    ASSERT_TRUE(photo && wide);
    // 600 x 300 into 256 x 256: 256 x 128, the thumbnail's lower half empty.
    const auto picture = photo->GetPicture();
    EXPECT_EQ(picture->width, 256);
    // The width limits the scale: 256 / 600 applied to the height of 300 gives 128.
    EXPECT_EQ(picture->height, 128);
    const auto [px, py] = Corner(picture);
    // Two points inside the 256 x 128 picture, its middle and one near the lower left, then two
    // outside: 200 down is below the picture but still within the thumbnail, and 300 across is to
    // the right of both.
    EXPECT_TRUE(Near(WindowPixel(px + 128, py + 64), 255, 140, 0));
    EXPECT_TRUE(Near(WindowPixel(px + 20, py + 120), 255, 140, 0));
    EXPECT_FALSE(Near(WindowPixel(px + 128, py + 200), 255, 140, 0));
    EXPECT_FALSE(Near(WindowPixel(px + 300, py + 64), 255, 140, 0));
    // The small one at 64 x 32, red around, the plus green at its corner.
    const auto [wx, wy] = Corner(wide->GetPicture());
    // The first point is inside the picture and away from the button in the lower right corner.
    // The next two lie just past its edges, 70 being beyond the width of 64 and 40 beyond the
    // height of 32, so a picture stretched to the thumbnail's size would fail.
    EXPECT_TRUE(Near(WindowPixel(wx + 10, wy + 10), 255, 0, 0));
    EXPECT_FALSE(Near(WindowPixel(wx + 70, wy + 10), 255, 0, 0));
    EXPECT_FALSE(Near(WindowPixel(wx + 10, wy + 40), 255, 0, 0));
    for (const auto& preview : {photo, wide}) {
        const auto [bx, by] = Corner(preview->GetImportButton());
        const auto plus = WindowPixel(bx + 8, by + 8);
        // Green has to exceed red clearly. On the bare pictures it is the other way round, orange
        // having 140 against 255 and red 0 against 255, so a missing plus cannot pass.
        EXPECT_GT(plus.g, plus.r + 40) << FileName(preview->GetPath());
    }
}

}  // namespace
