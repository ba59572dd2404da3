// The NIfTI import over a real scene: the prompt opened by a preview's "+"
// (once, however often it is pressed) beside a DICOM prompt of its own, the
// answers taken on the mouse input thread, the volume made in the render
// task the test drains in the main thread's place, and Import All as the
// worker's task the test runs with its context. The scene's volumes are
// checked against nibabel's decode of the files; the files keep their
// images, so they import again; "MNI 152" imports the reference volume
// under its full path.
#include <gtest/gtest.h>

#include <itkImage.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/File.h"
#include "gui/widgets/PictureButtons.h"
#include "import/browser/NiftiSelectionForm.h"
#include "import/nifti/NiftiFile.h"
#include "import/niftiforms/NiftiFilesPreview.h"
#include "import/niftiforms/NiftiFolders.h"
#include "import/niftiforms/NiftiImport.h"
#include "import/niftiforms/NiftiStudySummary.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "import/studies/StudyRowSupport.h"
#include "import/support/DicomFixtures.h"
#include "support/LogCapture.h"
#include "volume/data/SeriesVolume.h"

using namespace seriesimporttest;
using importtest::ScratchFolder;

namespace {

// Takes an import from its question to the finished volume and compares the scene with the file
// behind it. AskImportMode or a click opens the question, AnswerNifti clicks a button, and the
// answer leaves a task in RenderTaskQueue that makes the volume when the test calls RunAll; checks
// placed between the two see the scene still unchanged. Import All goes another way: its click
// posts to GLTaskQueue, from where RunImportAll takes the task and runs it. The prompt and both
// queues are reached without going through the fixture, so what a test leaves in them can outlast
// it.
constexpr const char* ImportAllTask = "NiftiStudySummary::OnImportAll";

// The files are owned twice, by the collection and by the vector, so a test of a freed file has to
// make one of its own. Copying and scanning anew for each test lets one take a file's image away
// without harming the next.
class NiftiImportTest : public SeriesImportFixture {
protected:
    void SetUp() override {
        SeriesImportFixture::SetUp();
        folder = niftitest::CopyVolumeFolder("collection", scratch.Native("collection"));
        collection = niftitest::ScannedCollection(folder);
        // Tests index files[0] to files[2] unchecked, so a scan that misses a volume or counts the
        // text file beside them has to stop here.
        ASSERT_EQ(collection->GetFileCount(), 3u);
        files = collection->GetFiles();
    }
    void TearDown() override {
        // A failed assertion can leave the prompt open, and the next test would then find it as
        // the current one. It is cancelled before the base class takes down what the prompt sits
        // on.
        if (NiftiImport::GetCurrentPrompt()) NiftiImport::OnImportModeChosen(PACSImport::CancelAnswer, {});
        SeriesImportFixture::TearDown();
    }

    // The button of the open NIfTI prompt with that answer, clicked through
    // the mouse input thread.
    void AnswerNifti(const std::string& answer) {
        // Holds the prompt through the click that closes it. A failed ASSERT or FAIL in this
        // helper leaves only the helper; the calling test runs on.
        const std::shared_ptr<PromptForm> prompt = NiftiImport::GetCurrentPrompt();
        ASSERT_TRUE(prompt);
        for (const Control::ControlPtr& button : prompt->CopyChildren()) {
            if (button->GetText() != answer) continue;
            // A button's position counts from the prompt's corner. With the prompt at left 400, a
            // button at 20 and 100 wide is clicked at x = 400 + 20 + 50 = 470.
            ClickAt(prompt->left + button->left + button->width / 2, prompt->top + button->top + button->height / 2);
            return;
        }
        FAIL() << "no button " << answer;
    }
    // Looks the task up by name without running it, so a test can tell an answer that posted from
    // one that did not.
    static bool ImportWaiting() {
        const std::vector<String> names = RenderTaskQueue::WaitingNames();
        return std::find(names.begin(), names.end(), String(NiftiImport::TaskName)) != names.end();
    }
    // Counts instead of finding the first, so that a second prompt of the same name shows as 2.
    // Controls nested deeper than the document's own children are not seen.
    int Children(const char* name) const {
        int count = 0;
        for (const Control::ControlPtr& child : doc->CopyChildren())
            if (child->name == name) ++count;
        return count;
    }
    // The worker's next task, which must be Import All's.
    static void RunImportAll() {
        // Takes one task off the queue and runs it on the test's thread. A task of another name is
        // already taken when the check fails, and its body is not run.
        NamedTask task = GLTaskQueue().Take();
        ASSERT_EQ(task.name, ImportAllTask);
        task.body();
    }

    // The volume against the file's expected values (nibabel's decode, LPS
    // geometry), its name, group and window.
    static void ExpectVolumeOfFile(const std::shared_ptr<BasicVolumeTexture>& volume, const NiftiFile& file) {
        // The scene may hold a null or wrong volume after a failed import, so the pointer is
        // checked before the first access.
        ASSERT_TRUE(volume);
        EXPECT_EQ(volume->name, file.GetName());
        EXPECT_EQ(volume->GetElementGroup().GetName(), "NifTI Objects");
        const importtest::ExpectedVolume expected = importtest::ReadExpectedVolume(niftitest::FixtureOf(file.GetName()));
        // The loop below indexes both arrays by one counter, so unequal sizes must end the check
        // here.
        ASSERT_EQ(volume->voxels.size(), expected.values.size());
        // Voxels are stored scaled, so the allowed error grows with the data's range: for a range
        // of 1000 it is 0.01 + 0.0001 = 0.0101. The fixed part keeps some tolerance for a volume
        // of one constant value, whose range is 0.
        const double range = volume->dataMaximum - volume->dataMinimum;
        for (std::size_t index = 0; index < expected.values.size(); ++index)
            ASSERT_NEAR(volume->ToDataValue(volume->voxels[index]), expected.values[index], 1e-5 * range + 1e-4)
                << "voxel " << index;
        // The window FromFloatImage gives a volume of the same image.
        SeriesVolume reference("");
        ASSERT_TRUE(reference.FromFloatImage("reference", file.GetImage(), false));
        // Compared exactly, unlike the voxels: both windows should come from the same image by the
        // same arithmetic.
        EXPECT_EQ(volume->transferFunction.GetWindowMinimum(), reference.transferFunction.GetWindowMinimum());
        EXPECT_EQ(volume->transferFunction.GetWindowMaximum(), reference.transferFunction.GetWindowMaximum());
    }

    // Declared first and so destroyed last of these members: the folder's owner outlives the
    // collection and files read from it.
    ScratchFolder scratch{"nifti-import"};
    String folder;
    NiftiCollection::Pointer collection;
    std::vector<NiftiFile::Pointer> files;
};

TEST_F(NiftiImportTest, PlusPressedTwiceOpensOneModalPromptWithTheDicomMessageBesideADicomPrompt) {
    const auto preview = NiftiFilesPreview::Create("NiftiFilesPreview", files[0]);
    doc->AddChild(preview);
    doc->Update();
    const auto button = preview->GetImportButton();
    ASSERT_TRUE(button);
    // The button's place is known only after the Update above has laid the preview out.
    const auto [x, y] = studiestest::Middle(doc, button);
    ClickAt(x, y);
    const std::shared_ptr<PromptForm> prompt = NiftiImport::GetCurrentPrompt();
    ASSERT_TRUE(prompt);
    ClickAt(x, y);
    // Asks directly as well, since the modal prompt might keep the second click from reaching the
    // button. This call gets past it and tests the import's own guard against a second prompt.
    NiftiImport::AskImportMode(files[0]);
    EXPECT_EQ(NiftiImport::GetCurrentPrompt(), prompt);
    EXPECT_EQ(Children("NiftiPromptForm"), 1);
    EXPECT_EQ(prompt->name, "NiftiPromptForm");
    EXPECT_EQ(doc->modalControl.Get(), prompt);
    std::vector<std::string> texts;
    for (const Control::ControlPtr& child : prompt->CopyChildren())
        if (!child->GetText().empty()) texts.push_back(child->GetText());
    // Compares the order too: the message first, then the buttons as they were added. Children
    // without text were left out above.
    EXPECT_EQ(texts, (std::vector<std::string>{PACSImport::PromptMessage, "Append To Images", "Replace All Images",
                                               "Cancel Import"}));
    // The DICOM import keeps a prompt of its own: code can open both.
    PACSImport::AskImportMode(ct.series);
    EXPECT_TRUE(PACSImport::GetCurrentPrompt());
    EXPECT_EQ(Children("PACSPromptForm"), 1);
    EXPECT_EQ(NiftiImport::GetCurrentPrompt(), prompt);
    // This fixture's TearDown cancels the NIfTI prompt alone, so the DICOM one is closed here.
    PACSImport::OnImportModeChosen(PACSImport::CancelAnswer, {});
}

TEST_F(NiftiImportTest, CancelImportClosesThePromptAndChangesNothing) {
    LoadChest();
    NiftiImport::AskImportMode(files[0]);
    // Kept so that the form can still be examined once it is no longer the current prompt.
    const std::shared_ptr<PromptForm> prompt = NiftiImport::GetCurrentPrompt();
    AnswerNifti("Cancel Import");
    EXPECT_FALSE(NiftiImport::GetCurrentPrompt());
    EXPECT_FALSE(doc->modalControl.Get());
    EXPECT_EQ(Children("NiftiPromptForm"), 0);
    EXPECT_TRUE(prompt->IsHidden());
    EXPECT_FALSE(ImportWaiting());
    EXPECT_EQ(Volumes()->GetCount(), 1u);
}

TEST_F(NiftiImportTest, WithoutASceneAppendAddsAndShowsNothingAndImportAllSaysError) {
    // No body area chosen: no scene controller.
    TheDataSynk.Set(nullptr);
    // Without a controller there may be no volume list at all; a missing list counts as 0, both
    // here and after the import.
    const std::uint64_t held = Volumes() ? Volumes()->GetCount() : 0;
    NiftiImport::AskImportMode(files[0]);
    AnswerNifti("Append To Images");
    EXPECT_FALSE(NiftiImport::GetCurrentPrompt());
    // The answer posts its task even without a scene; that there is nowhere to put the volume
    // comes out when the task runs.
    EXPECT_TRUE(ImportWaiting());
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(box->IsHidden()) << "silent without a scene";
    EXPECT_EQ(Volumes() ? Volumes()->GetCount() : 0, held) << "nothing added anywhere";

    // Import All differs from a single import here: the click itself checks for a scene, shows the
    // error and leaves the worker's queue empty.
    const auto summary = NiftiStudySummary::Create("NiftiStudySummary", 0, 0, 0, 0, collection);
    doc->AddChild(summary);
    doc->Relayout();
    const auto [x, y] = studiestest::Middle(doc, summary->buttonImportAll);
    ClickAt(x, y);
    EXPECT_FALSE(box->IsHidden());
    EXPECT_EQ(box->GetTitle(), "Error");
    EXPECT_EQ(box->GetMessage(), "Please select a body area of interest before trying to import a volume.");
    EXPECT_TRUE(WorkerIdle()) << "nothing posted";
}

TEST_F(NiftiImportTest, AppendAddsEachFilesVolumeWithNibabelsValuesAndTheFileImportsAgain) {
    LoadChest();
    // The chest is the first volume. Three files imported twice each bring the count from 1 to 7.
    std::uint64_t count = 1;
    for (const NiftiFile::Pointer& file : files) {
        SCOPED_TRACE(std::string(file->GetName()));
        for (int round = 0; round < 2; ++round) {
            NiftiImport::AskImportMode(file);
            AnswerNifti("Append To Images");
            EXPECT_EQ(Volumes()->GetCount(), count) << "made on the main thread, not on the input thread";
            RenderTaskQueue::RunAll();
            // The count goes up once per round, so a second import of a file must add a volume and
            // not reuse the first.
            ASSERT_EQ(Volumes()->GetCount(), ++count);
            ExpectVolumeOfFile(Volumes()->GetVolumes().back(), *file);
            // The file's own image is untouched by the conversion.
            importtest::ExpectVolume(*file->GetImage(),
                                     importtest::ReadExpectedVolume(niftitest::FixtureOf(file->GetName())));
        }
    }
    EXPECT_TRUE(box->IsHidden());
}

TEST_F(NiftiImportTest, ReplaceAllImagesEmptiesTheSceneOnlyOnceTheNewVolumeIsMade) {
    LoadChest();
    NiftiImport::AskImportMode(files[0]);
    AnswerNifti("Replace All Images");
    EXPECT_EQ(Volumes()->GetCount(), 1u) << "the chest stays until the volume is made";
    RenderTaskQueue::RunAll();
    ASSERT_EQ(Volumes()->GetCount(), 1u);
    // The count is 1 before and after, so the name is what proves that the chest was replaced.
    EXPECT_EQ(Volumes()->GetVolumes()[0]->name, files[0]->GetName());
}

// A file of the NiFTi tab replacing the chest is the set's only scan: it
// is centred in the body area's frame and the slice view shows its centre
// slice, as a DICOM series replacing the chest is.
TEST_F(NiftiImportTest, AFileReplacingTheChestIsCentredWithTheSliceAtItsCentre) {
    LoadChest();
    // The first file replaces the chest; each later one replaces the file before it, so centring
    // is also tested from a scene that an import has already set up.
    for (const NiftiFile::Pointer& file : files) {
        SCOPED_TRACE(std::string(file->GetName()));
        NiftiImport::AskImportMode(file);
        AnswerNifti("Replace All Images");
        RenderTaskQueue::RunAll();
        ASSERT_EQ(Volumes()->GetCount(), 1u);
        const auto volume = Volumes()->GetFirst().lock();
        ASSERT_EQ(volume->name, file->GetName());
        const Seen seen = Look(*volume);
        for (int axis = 0; axis < 3; ++axis) {
            // The two checks form a chain: the scan's centre lies at the frame's, and the clicked
            // point at the scan's, so the slice shown also passes through the middle of the frame.
            EXPECT_NEAR(seen.ScanCentre()[axis], seen.FrameCentre()[axis], 1e-6) << "centred, axis " << axis;
            EXPECT_NEAR(seen.click[axis], seen.ScanCentre()[axis], 1e-6) << "the centre slice, axis " << axis;
        }
    }
}

TEST_F(NiftiImportTest, ReplaceAllImagesWithAFileThatLostItsImageKeepsTheScene) {
    LoadChest();
    const auto chest = Volumes()->GetFirst().lock();
    // A file made by hand and never given an image stands for one that lost it.
    auto lost = std::make_shared<NiftiFile>();
    lost->SetName("\\lost.nii");
    NiftiImport::AskImportMode(lost);
    AnswerNifti("Replace All Images");
    RenderTaskQueue::RunAll();
    EXPECT_EQ(box->GetTitle(), "Import Error");
    ASSERT_EQ(Volumes()->GetCount(), 1u);
    // Compares the object and not just the count, which would also be 1 had the chest been swapped
    // for something else.
    EXPECT_EQ(Volumes()->GetFirst().lock(), chest);
}

TEST_F(NiftiImportTest, AFileThatLostItsImageIsAnImportErrorAndAFreedFileNothing) {
    LoadChest();
    auto lost = std::make_shared<NiftiFile>();
    lost->SetName("\\lost.nii");
    NiftiImport::AskImportMode(lost);
    AnswerNifti("Append To Images");
    RenderTaskQueue::RunAll();
    EXPECT_EQ(Volumes()->GetCount(), 1u);
    EXPECT_FALSE(box->IsHidden());
    EXPECT_EQ(box->GetTitle(), "Import Error");
    EXPECT_EQ(box->GetMessage(),
              "Unable to Import this specific Series Type.  It may be an unrecognized type or a custom input method "
              "might not be defined.");
    // Hidden again so that the last check can tell whether the second import brings the box back.
    box->Hide();

    NiftiImport::AskImportMode(lost);
    AnswerNifti("Append To Images");
    // Drops the last reference the test holds, after the answer but before the task. Were the task
    // to own the file, it would find no image and show the error as in the first half.
    lost.reset();
    RenderTaskQueue::RunAll();
    EXPECT_EQ(Volumes()->GetCount(), 1u);
    EXPECT_TRUE(box->IsHidden()) << "a file freed before the task is no error";
}

TEST_F(NiftiImportTest, ImportAllOfThreeWithTheSecondLostLeavesTheFirstAndThirdAndTheFilesUntouched) {
    LoadChest();
    // The collection holds the same file objects, so the summary's import meets the missing image
    // too.
    files[1]->SetImage(nullptr);
    const auto summary = NiftiStudySummary::Create("NiftiStudySummary", 0, 0, 0, 0, collection);
    doc->AddChild(summary);
    doc->Relayout();
    const auto [x, y] = studiestest::Middle(doc, summary->buttonImportAll);
    ClickAt(x, y);
    EXPECT_EQ(Volumes()->GetCount(), 1u) << "the click only posts";
    testsupport::LogCapture log;
    RunImportAll();
    EXPECT_TRUE(log.HasMessage("Loading All Image Volumes..."));
    EXPECT_FALSE(FindChild(doc, "LoadAllSeriesProgressBarForm")) << "detached after the step";
    const auto volumes = Volumes()->GetVolumes();
    // Three files less the lost one make 2. The third file's volume therefore stands at index 1,
    // which is why volumes[1] is compared with files[2].
    ASSERT_EQ(volumes.size(), 2u) << "the chest replaced, the lost file skipped";
    ExpectVolumeOfFile(volumes[0], *files[0]);
    ExpectVolumeOfFile(volumes[1], *files[2]);
    EXPECT_TRUE(box->IsHidden()) << "skipped silently";
    // Import All leaves the files' images as they were read.
    for (const std::size_t index : {std::size_t(0), std::size_t(2)})
        importtest::ExpectVolume(*files[index]->GetImage(),
                                 importtest::ReadExpectedVolume(niftitest::FixtureOf(files[index]->GetName())));
    // And they import again, with the same values.
    summary->OnImportAll();
    RunImportAll();
    // Still 2 and not 4: the second run replaces the volumes of the first.
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    ExpectVolumeOfFile(Volumes()->GetVolumes()[0], *files[0]);
}

TEST_F(NiftiImportTest, MNI152ImportsTheReferenceVolumeUnderItsFullPath) {
    LoadChest();
    const auto panel = NiftiSelectionForm::Create("NiftiSelectionForm", 0, 0, 900, 600);
    ASSERT_TRUE(panel->loadMNI) << "the tiny phantom's reference volume is in the working folder";
    doc->AddChild(panel);
    doc->Relayout();
    const auto [x, y] = studiestest::Middle(doc, panel->loadMNI);
    ClickAt(x, y);
    ASSERT_TRUE(NiftiImport::GetCurrentPrompt());
    AnswerNifti("Append To Images");
    RenderTaskQueue::RunAll();
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    const auto volume = Volumes()->GetVolumes().back();
    // Files scanned from a folder are named by their path below it, such as "\lost.nii" above;
    // this one carries the whole path.
    EXPECT_EQ(volume->name, WorkingDirectory + "\\Viewer\\Scans\\avg152T1.nii.gz");
    EXPECT_EQ(volume->GetElementGroup().GetName(), "NifTI Objects");
    // The product is 902,629 voxels, so the full grid has been read.
    EXPECT_EQ(volume->voxels.size(), std::size_t(91) * 109 * 91);
    doc->RemoveChild(panel);
}

}  // namespace
