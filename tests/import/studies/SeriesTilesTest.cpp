// The preview tiles of a study's row: where their buttons sit and what the
// text tile says, their fixed size, the set-up deferred from a thread
// without a context to the next drain (and skipped for a tile gone by
// then), and their buttons clicked through the mouse input thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "import/preview/DicomSeriesPreviewForm.h"
#include "import/preview/ImagesView.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "import/studies/NonSeriesPreview.h"
#include "import/studies/SeriesPreview.h"
#include "import/studies/StudyRowSupport.h"
#include "support/LogCapture.h"

using namespace seriesimporttest;
using namespace studiestest;

namespace {

// The fixture files a second study, `rt`, beside the `ct` one the tests also use. Image tiles are
// made from `ct.series`, text tiles from the series of `rt` picked by modality.
class SeriesTiles : public SeriesImportFixture {
protected:
    void SetUp() override {
        SeriesImportFixture::SetUp();
        rt = FileStudy({"rt-study"});
    }
    static int Count(const std::vector<String>& names, const std::string& name) {
        int count = 0;
        // Each comparison adds 0 or 1, so the result is how many queued tasks bear exactly this
        // name.
        for (const String& waiting : names) count += waiting == name;
        return count;
    }
    // The running number the next image view gets in its name.
    static std::string NextViewNumber() {
        // The name is the five letters of "Probe" followed by the number, so cutting five
        // characters leaves the number alone. The probe uses up a number itself: two calls with no
        // view made between them differ by exactly one.
        const ImagesView probe("Probe", 0, 0, 8, 8, false);
        return probe.name.substr(5);
    }

    FiledStudy rt;
};

TEST_F(SeriesTiles, AnImageTilesButtonsSitAtTheViewsBottomRightInFrontOfTheView) {
    const auto tile = SeriesPreview::Create("SeriesPreview", ct.series);
    ASSERT_TRUE(tile->GetImagesView()) << "made at once on a thread with a context";
    EXPECT_EQ(tile->GetImagesView()->GetSeries(), ct.series);
    EXPECT_FALSE(tile->drawBorder.load());
    // The places below are read only after this update.
    tile->Update();
    const auto view = tile->GetImagesView();
    const auto preview = tile->GetPreviewButton();
    const auto importButton = tile->GetImportButton();
    EXPECT_EQ(importButton->width.load(), 16);
    EXPECT_EQ(importButton->height.load(), 16);
    // Bottom edges are compared here and right edges in the next check, so the test holds whatever
    // size the view has.
    EXPECT_EQ(importButton->top + importButton->height, view->top + view->height);
    EXPECT_EQ(importButton->left + importButton->width, view->left + view->width);
    EXPECT_EQ(preview->top.load(), importButton->top.load());
    EXPECT_EQ(preview->left + preview->width, importButton->left.load()) << "just left of the import button";
    EXPECT_FALSE(preview->drawFace.load());
    EXPECT_FALSE(importButton->drawFace.load());
    // Children are listed front to back, so the view has to come last or it would lie over its own
    // buttons.
    const std::vector<Control::ControlPtr> order = tile->CopyChildren();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], preview);
    EXPECT_EQ(order[1], importButton);
    EXPECT_EQ(order[2], view) << "the view behind both buttons";
}

TEST_F(SeriesTiles, ATextTileShowsModalityAndDescriptionWithAFacedButtonAtItsBottomRight) {
    struct Case {
        std::string modality;
        std::string text;
    };
    // The text is the modality, a line break and the description. The RTSTRUCT case expects
    // nothing after the break, which stays in the text all the same.
    for (const Case& c : std::vector<Case>{{"RTSTRUCT", "RTSTRUCT\n"}, {"RTDOSE", "RTDOSE\nPlan dose"}}) {
        SCOPED_TRACE(c.modality);
        const auto tile = NonSeriesPreview::Create("Description1", SeriesOfModality(*rt.study, c.modality));
        ASSERT_TRUE(tile->GetDescription());
        EXPECT_EQ(tile->GetDescription()->GetText(), c.text);
        EXPECT_EQ(tile->GetDescription()->width.load(), 256);
        const auto importButton = tile->GetImportButton();
        ASSERT_TRUE(importButton);
        EXPECT_TRUE(importButton->drawFace.load());
        // `SetBounds` takes the top before the left. With the tile at top 300 and left 40, a
        // button placed by adding the tile's position to 240 would land at 540 and 280 and fail
        // the checks below.
        tile->SetBounds(300, 40, 0, 0);
        tile->Update();
        EXPECT_EQ(importButton->top.load(), 240) << "placed by the tile's own size, not its position";
        EXPECT_EQ(importButton->left.load(), 240);
        EXPECT_EQ(tile->GetFirst(), importButton);
    }
}

TEST_F(SeriesTiles, ALayoutNeverResizesATile) {
    const std::vector<std::shared_ptr<SeriesTile>> tiles = {
        SeriesPreview::Create("SeriesPreview", ct.series),
        NonSeriesPreview::Create("Description2", SeriesOfModality(*rt.study, "RTSTRUCT"))};
    for (const auto& tile : tiles) {
        SCOPED_TRACE(tile->name);
        // The offered sizes are nothing at all, wider but flatter, and narrower but taller than
        // the tile. Each must leave it at 256 by 256 while the position is still taken over.
        for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 0}, {800, 40}, {100, 900}}) {
            tile->SetBounds(12, 34, w, h);
            tile->Relayout();
            EXPECT_EQ(tile->top.load(), 12);
            EXPECT_EQ(tile->left.load(), 34);
            EXPECT_EQ(tile->width.load(), 256);
            EXPECT_EQ(tile->height.load(), 256);
        }
    }
}

TEST_F(SeriesTiles, ATileOfASeriesAlreadyGoneStaysEmpty) {
    // The temporary shared pointer is the only owner and dies at the end of this statement, so the
    // weak pointer has expired before either tile is made.
    const std::weak_ptr<ImportDicomSeries> gone = std::make_shared<ImportDicomSeries>();
    const auto text = NonSeriesPreview::Create("Description3", gone);
    const auto image = SeriesPreview::Create("SeriesPreview", gone);
    EXPECT_FALSE(text->GetDescription());
    EXPECT_FALSE(text->GetImportButton());
    EXPECT_FALSE(image->GetImagesView());
    EXPECT_TRUE(text->CopyChildren().empty());
    EXPECT_TRUE(image->CopyChildren().empty());
}

TEST_F(SeriesTiles, TilesMadeOnAWorkerGetTheirButtonsAtTheNextDrainEachInItsOwnTask) {
    std::shared_ptr<SeriesPreview> first, second;
    std::shared_ptr<NonSeriesPreview> text;
    std::thread worker([&] {
        first = SeriesPreview::Create("SeriesPreview", ct.series);
        second = SeriesPreview::Create("SeriesPreview", ct.series);
        text = NonSeriesPreview::Create("Description4", SeriesOfModality(*rt.study, "RTSTRUCT"));
    });
    // Joining first makes the pointers written by the worker safe to read here, and guarantees
    // that its set-up tasks are already queued.
    worker.join();
    EXPECT_FALSE(first->GetImagesView());
    EXPECT_FALSE(first->GetImportButton());
    EXPECT_FALSE(text->GetImportButton());
    ASSERT_TRUE(text->GetDescription()) << "the text needs no context";
    // Updating tiles that have no buttons yet must do no harm and must not queue the set-up again:
    // the counts below are still one task for each tile.
    first->Update();
    text->Update();
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_EQ(Count(waiting, "SeriesPreview::SetupControls"), 2);
    EXPECT_EQ(Count(waiting, "NonSeriesPreview::SetupControls"), 1);

    // The drain runs on the test's own thread, which has the context the worker lacked.
    RenderTaskQueue::RunAll();
    for (const auto& tile : {first, second}) {
        ASSERT_TRUE(tile->GetImagesView());
        EXPECT_TRUE(tile->GetPreviewButton());
        EXPECT_TRUE(tile->GetImportButton());
        EXPECT_EQ(tile->CopyChildren().size(), 3u);
    }
    EXPECT_TRUE(text->GetImportButton());
}

TEST_F(SeriesTiles, ATileDestroyedBeforeTheDrainIsSkipped) {
    std::shared_ptr<SeriesPreview> image;
    std::shared_ptr<NonSeriesPreview> text;
    std::thread worker([&] {
        image = SeriesPreview::Create("SeriesPreview", ct.series);
        text = NonSeriesPreview::Create("Description5", SeriesOfModality(*rt.study, "RTSTRUCT"));
    });
    worker.join();
    // The test lets go of its tiles while their tasks are still queued. A task that kept its tile
    // alive would still make a view, which the number check at the end would show.
    image.reset();
    text.reset();
    // Taken before the drain, as the reference for the count afterwards.
    const std::string before = NextViewNumber();
    testsupport::LogCapture log;
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty());
    // Searching backwards from position 0 can match only at the very start, so this rejects
    // messages that begin with the prefix, not ones that merely contain it.
    for (const std::string& message : log.Messages()) EXPECT_EQ(message.rfind("Crashed: ", 0), std::string::npos);
    // If the first probe was 7, the second must be 8. A view made during the drain would have
    // taken 8 and pushed the probe to 9.
    EXPECT_EQ(std::stoi(NextViewNumber()), std::stoi(before) + 1) << "no view made for the gone tile";
}

TEST_F(SeriesTiles, AnImageTilesButtonsOpenTheImportPromptAndAPreviewForm) {
    const auto tile = SeriesPreview::Create("SeriesPreview", ct.series);
    doc->AddChild(tile);
    tile->SetBounds(100, 200, 0, 0);
    // The buttons have to be at their places before `Middle` works out where to click.
    tile->Update();

    const auto [ix, iy] = Middle(doc, tile->GetImportButton());
    ClickAt(ix, iy);
    ASSERT_TRUE(PACSImport::GetCurrentPrompt()) << "the import button opens the prompt";
    // The prompt has to be answered before the second click, since the last check expects none to
    // be open after the preview button.
    Answer("Cancel Import");

    // Shows that the import click opened no preview, so the form found below comes from the second
    // click.
    EXPECT_FALSE(tile->GetImagesView()->GetPreviewForm());
    const auto [px, py] = Middle(doc, tile->GetPreviewButton());
    ClickAt(px, py);
    const auto form = tile->GetImagesView()->GetPreviewForm();
    ASSERT_TRUE(form) << "the preview button opens a preview form";
    EXPECT_FALSE(PACSImport::GetCurrentPrompt());
}

TEST_F(SeriesTiles, ATextTilesButtonPromptsForItsSeriesWhichTheImportRefuses) {
    const auto tile = NonSeriesPreview::Create("Description6", SeriesOfModality(*rt.study, "RTSTRUCT"));
    doc->AddChild(tile);
    tile->SetBounds(100, 200, 0, 0);
    tile->Update();
    const auto [x, y] = Middle(doc, tile->GetImportButton());
    ClickAt(x, y);
    ASSERT_TRUE(PACSImport::GetCurrentPrompt());
    Answer("Append To Images");
    // The capture starts only after the answer, so the loading message must come from the tasks
    // run by the drain.
    testsupport::LogCapture log;
    RenderTaskQueue::RunAll();
    // The series UID ties the message to the RTSTRUCT series; the modality alone would not tell it
    // from another of its kind.
    EXPECT_TRUE(log.HasMessage("Loading Series: " + SeriesOfModality(*rt.study, "RTSTRUCT")->GetTag(
                                                         DicomTags::SeriesInstanceUID)))
        << "the prompt was for this tile's series";
    EXPECT_EQ(box->GetTitle(), "Import Error");
    // The refused import must leave no work running behind the error box.
    EXPECT_TRUE(WorkerIdle());
}

}  // namespace
