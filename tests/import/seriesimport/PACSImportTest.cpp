// The import of one series into the scene through the real prompt: the
// answer taken on the mouse input thread, the checks as the render task the
// test drains in the main thread's place, the load as the worker's task the
// test runs with its context; the failures the user is told of, and series
// or scenes that go away between the steps.
#include <gtest/gtest.h>

#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "gui/widgets/Button.h"
#include "import/dicom/DicomTag.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "import/tree/ImportDicomStudy.h"
#include "support/LogCapture.h"
#include "volume/data/BasicVolumeTexture.h"

using namespace seriesimporttest;

namespace {

// The tests walk one import through its steps: AskImportMode opens the prompt, Answer clicks a
// button, RenderTaskQueue::RunAll runs the checks, and RunLoad runs the load. Stopping between two
// steps lets a test look at the scene, or take away the series or the scene, before the next one.
// The message box and the recent-imports list show how the import ended.
class SeriesImport : public SeriesImportFixture {};

// The prompt's children of that kind, at any depth.
int PromptCount(const std::shared_ptr<Control>& root) {
    int count = 0;
    for (const Control::ControlPtr& child : root->CopyChildren())
        if (child->name == "PACSPromptForm") ++count;
    return count;
}

}  // namespace

TEST_F(SeriesImport, ThePromptAsksInButtonOrderAndIsTheModalChildWhileOpen) {
    PACSImport::AskImportMode(ct.series);
    // This pointer keeps the form alive after the document lets go of it, so its hidden flag can
    // still be read at the end.
    const std::shared_ptr<PromptForm> prompt = PACSImport::GetCurrentPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->name, "PACSPromptForm");
    // The length excludes the terminating null. An edit that changes the length of the message
    // must change this number too.
    EXPECT_EQ(std::string(PACSImport::PromptMessage).size(), 351u);
    std::vector<std::string> texts;
    for (const Control::ControlPtr& child : prompt->CopyChildren())
        if (!child->GetText().empty()) texts.push_back(child->GetText());
    // Children without text are left out, so the comparison covers the message and the buttons in
    // child order.
    EXPECT_EQ(texts, (std::vector<std::string>{PACSImport::PromptMessage, "Append To Images", "Replace All Images",
                                               "Cancel Import"}));
    EXPECT_EQ(doc->modalControl.Get(), prompt);
    EXPECT_TRUE(doc->HasChild(prompt));
    EXPECT_FALSE(prompt->hidden.load());

    Answer("Cancel Import");
    EXPECT_FALSE(PACSImport::GetCurrentPrompt());
    EXPECT_FALSE(doc->modalControl.Get());
    EXPECT_FALSE(doc->HasChild(prompt));
    EXPECT_TRUE(prompt->hidden.load()) << "hidden once the answer is handled";
}

TEST_F(SeriesImport, AppendAddsOneVolumeOnTheThreeThreadsAndRecordsTheSeries) {
    LoadChest();
    PACSImport::AskImportMode(ct.series);
    Answer("Append To Images");
    EXPECT_TRUE(ChecksWaiting()) << "the answer, on the input thread, posts the checks";
    EXPECT_EQ(Volumes()->GetCount(), 1u);

    // The capture starts after the answer and before the checks, so both messages must come from
    // the checks.
    testsupport::LogCapture log;
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(log.HasMessage("Loading Series: " + ct.series->GetTag(DicomTags::SeriesInstanceUID)));
    EXPECT_TRUE(log.HasMessage("From Study: " + ct.series->GetStudy()->GetTag(DicomTags::StudyInstanceUID)));
    EXPECT_EQ(Volumes()->GetCount(), 1u) << "the checks load nothing";
    RunLoad();
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    // The chest's scan was there first, so the last volume is the imported one.
    const auto added = Volumes()->GetVolumes().back();
    EXPECT_EQ(added->name, ct.series->GetTag(DicomTags::SeriesDescription));
    EXPECT_FALSE(FindChild(doc, "SeriesProgressBarForm")) << "detached after the load";
    // The box adds an entry each time it comes to the front, so an empty list means that no
    // message was shown at any step.
    EXPECT_TRUE(box->progressAttached.empty()) << "nothing to tell";

    const RecentImports::Entries recent = RecentImports::GetEntries();
    EXPECT_EQ(recent.count(ct.series->GetSeriesKey()), 1u);
    // Forget drops the list in memory, so the key found after Load can only have come from the
    // file.
    RecentImports::Forget();
    RecentImports::Load();
    EXPECT_EQ(RecentImports::GetEntries().count(ct.series->GetSeriesKey()), 1u) << "Recents.xml holds the key";
}

TEST_F(SeriesImport, WhileOpenOnlyThePromptTakesClicksAndASecondRequestOpensNothing) {
    LoadChest();
    int clicks = 0;
    const auto other = std::make_shared<Button>("Other", 10, 10, "Other");
    other->click.connect([&](std::shared_ptr<Button>) { ++clicks; });
    doc->AddChild(other);
    // This first click proves that the button can be reached at this point. Without it, the
    // unchanged count under the prompt could just mean a missed click.
    ClickAt(other->left + other->width / 2, other->top + other->height / 2);
    ASSERT_EQ(clicks, 1) << "the button takes clicks while no prompt is open";

    PACSImport::AskImportMode(ct.series);
    const std::shared_ptr<PromptForm> first = PACSImport::GetCurrentPrompt();
    ClickAt(other->left + other->width / 2, other->top + other->height / 2);
    EXPECT_EQ(clicks, 1) << "the prompt is modal";
    PACSImport::AskImportMode(ct.series);
    EXPECT_EQ(PACSImport::GetCurrentPrompt(), first);
    EXPECT_EQ(PromptCount(doc), 1);

    Answer("Cancel Import");
    // Both queues are looked at: no checks wait for the main thread, and the worker has no load.
    EXPECT_FALSE(ChecksWaiting()) << "cancel changes nothing";
    EXPECT_TRUE(WorkerIdle());
    EXPECT_EQ(Volumes()->GetCount(), 1u);
    EXPECT_EQ(PromptCount(doc), 0);

    PACSImport::AskImportMode(ct.series);
    EXPECT_TRUE(PACSImport::GetCurrentPrompt());
    // The first form is still held here, so the new one cannot have its address and the pointers
    // tell them apart. TearDown cancels the prompt left open.
    EXPECT_NE(PACSImport::GetCurrentPrompt(), first) << "a new request after the answer opens a new prompt";
}

TEST_F(SeriesImport, ReplaceKeepsTheSceneUntilTheNewVolumeIsMadeThenLeavesOnlyIt) {
    LoadChest();
    PACSImport::AskImportMode(ct.series);
    // Appending first gives the scene two volumes, the chest's scan and an import, so the later
    // count of one shows that the replacement removed both.
    Answer("Append To Images");
    RunChecksAndLoad();
    ASSERT_EQ(Volumes()->GetCount(), 2u);

    // Neither value is the default, so the reset shows in both: translation 12, -3, 4 must return
    // to zero and scale 2 to 1. A scene left at its defaults would pass without any reset.
    Volumes()->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(12.0, -3.0, 4.0, 1.0), glm::dvec4(2.0, 2.0, 2.0, 1.0));
    PACSImport::AskImportMode(ct.series);
    Answer("Replace All Images");
    EXPECT_EQ(Volumes()->GetCount(), 2u) << "nothing goes before the new volume is there";
    RenderTaskQueue::RunAll();
    EXPECT_EQ(Volumes()->GetCount(), 2u) << "nor after the checks";
    EXPECT_EQ(Volumes()->GetGlobalTransform().translation, glm::dvec4(12.0, -3.0, 4.0, 1.0));
    // The removal, the reset and the new volume all belong to this step, since the checks before
    // it left the count and the translation as they were.
    RunLoad();
    const VolumeTexture::GlobalTransform reset = Volumes()->GetGlobalTransform();
    EXPECT_EQ(reset.translation, glm::dvec4(0.0, 0.0, 0.0, 1.0)) << "the alignment reset with the scene";
    EXPECT_EQ(reset.scale, glm::dvec4(1.0, 1.0, 1.0, 1.0));
    ASSERT_EQ(Volumes()->GetCount(), 1u);
    EXPECT_EQ(Volumes()->GetVolumes().front()->name, ct.series->GetTag(DicomTags::SeriesDescription));
}

TEST_F(SeriesImport, ReplaceWithAColourSeriesKeepsTheSceneAndTellsImportError) {
    LoadChest();
    // Holding the volume itself lets the test compare identity. A count of one alone would also
    // fit a scene whose scan had been swapped for another.
    const auto chest = Volumes()->GetFirst().lock();
    const previewtest::FiledSeries rgb = previewtest::FileSeries("rgb");
    PACSImport::AskImportMode(rgb.series);
    Answer("Replace All Images");
    ASSERT_TRUE(ChecksWaiting());
    // The colour series is refused here, in the checks, so the worker gets no task. The series
    // without pixel spacing in the later tests passes this step and fails in the load.
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(WorkerIdle()) << "nothing to load";
    ASSERT_EQ(Volumes()->GetCount(), 1u) << "the chest's scan stays";
    EXPECT_EQ(Volumes()->GetFirst().lock(), chest);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetTitle(), "Import Error");
    EXPECT_EQ(box->GetMessage(), "Unable to Import this specific Series Type.  It may be an unrecognized type or a "
                                 "custom input method might not be defined.");
}

TEST_F(SeriesImport, WithoutASceneTheChecksTellTheUserToChooseABodyArea) {
    // Only the global reference is cleared. The fixture keeps its own pointer to the scene, so
    // TearDown still has one to release.
    TheDataSynk.Set(nullptr);
    PACSImport::AskImportMode(ct.series);
    Answer("Append To Images");
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(WorkerIdle());
    EXPECT_EQ(box->GetTitle(), "Error");
    EXPECT_EQ(box->GetMessage(), "Please select a body area of interest before trying to import a volume.");
}

TEST_F(SeriesImport, ASceneGoneBeforeTheLoadIsToldAndNoProgressFormShows) {
    LoadChest();
    PACSImport::AskImportMode(ct.series);
    Answer("Append To Images");
    RenderTaskQueue::RunAll();
    // The checks have already passed with a scene, so the load has to look for it again and cannot
    // rely on their result.
    TheDataSynk.Set(nullptr);
    RunLoad();
    EXPECT_EQ(box->GetTitle(), "Error");
    EXPECT_EQ(box->GetMessage(), "Please select a body area of interest before trying to import a volume.");
    // The single false says two things: the user was told exactly once, and no progress form was
    // attached at that moment.
    EXPECT_EQ(box->progressAttached, std::vector<bool>{false});
    // Volumes() goes through the fixture's own scene pointer, so it still works with the global
    // one cleared.
    EXPECT_EQ(Volumes()->GetCount(), 1u);
}

TEST_F(SeriesImport, ReplaceWithASeriesThatDoesNotLoadKeepsTheScene) {
    LoadChest();
    const auto chest = Volumes()->GetFirst().lock();
    const previewtest::FiledSeries broken = previewtest::FileSeries("series/no-pixel-spacing");
    PACSImport::AskImportMode(broken.series);
    Answer("Replace All Images");
    // This helper asserts that the worker's task is the import's, so the test also proves that the
    // broken series gets past the checks. The replacement must therefore wait until the load has
    // succeeded.
    RunChecksAndLoad();
    EXPECT_EQ(box->GetTitle(), "Error");
    ASSERT_EQ(Volumes()->GetCount(), 1u);
    EXPECT_EQ(Volumes()->GetFirst().lock(), chest);
}

TEST_F(SeriesImport, ASeriesThatDoesNotLoadIsToldWhileTheProgressFormShowsAndAddsNothing) {
    LoadChest();
    const previewtest::FiledSeries broken = previewtest::FileSeries("series/no-pixel-spacing");
    PACSImport::AskImportMode(broken.series);
    Answer("Append To Images");
    RunChecksAndLoad();
    EXPECT_EQ(box->GetTitle(), "Error");
    EXPECT_EQ(box->GetMessage(), "Unable to load selected volume. Make sure the images are a properly formatted and "
                                 "aligned dicom image series.");
    EXPECT_EQ(box->progressAttached, std::vector<bool>{true});
    EXPECT_FALSE(FindChild(doc, "SeriesProgressBarForm")) << "detached after the failure";
    EXPECT_EQ(Volumes()->GetCount(), 1u);
    // Only a series that really loaded belongs in the recent list, so a failure must not record
    // its key.
    EXPECT_TRUE(RecentImports::GetEntries().empty());
}

TEST_F(SeriesImport, ATreeClearedBetweenTheStepsEndsTheImportSilently) {
    LoadChest();
    // Between the answer and the checks.
    PACSImport::AskImportMode(ct.series);
    Answer("Append To Images");
    // This drops the fixture's hold on the series while the checks wait. The waiting task must not
    // count on the series still being there.
    ct = {};
    {
        testsupport::LogCapture log;
        RenderTaskQueue::RunAll();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. It passes when nothing was logged.
        for (const std::string& message : log.Messages()) EXPECT_EQ(message.rfind("Loading Series: ", 0), std::string::npos);
    }
    EXPECT_TRUE(WorkerIdle());

    // Between the checks and the load.
    ct = previewtest::FileSeries("ct");
    PACSImport::AskImportMode(ct.series);
    Answer("Append To Images");
    RenderTaskQueue::RunAll();
    ct = {};
    // The load was posted while the series existed, so the task is still there to take. It has to
    // find the series gone and end without a message.
    RunLoad();
    // The box is not reset between the two halves, so this covers both of them.
    EXPECT_TRUE(box->progressAttached.empty()) << "nothing told";
    EXPECT_EQ(Volumes()->GetCount(), 1u);
    EXPECT_TRUE(RecentImports::GetEntries().empty());
}
