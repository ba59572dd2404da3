// The study form and patient rows as drawn, read back from the screen: a
// form listing two studies (each summary with its texts, the CT tile with
// its picture, the text tiles with their lines), and a patient list of an
// archive row and a disc row, the archive row with its date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/controls/TreeState.h"
#include "gui/groups/ControlGroup.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "import/studies/PACSStudyForm.h"
#include "import/studies/PatientSummary.h"
#include "import/studies/StudyInfo.h"
#include "import/studies/StudyRowSupport.h"
#include "import/studies/StudySummary.h"
#include "import/studies/StudyTreeBuilder.h"
#include "import/studies/VisibleStudiesForm.h"

using namespace studiestest;

namespace {

class StudyFormPicture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        screen = std::make_unique<widgettest::OffscreenScreen>(1200, 900);
        root = std::make_shared<testsupport::StandInRoot>();
        SetLockedDocument(root);
        // Blending is switched on for these tests alone, and TearDown switches it off again so the
        // state does not pass to the next test.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override {
        // The children go first and the queued render tasks run after them, while the screen still
        // exists; it is destroyed only further down.
        root->ClearChildren();
        RenderTaskQueue::RunAll();
        glDisable(GL_BLEND);
        screen.reset();
        WidgetFixture::TearDown();
    }
    // One frame: waiting tasks, then Update, then drawing on a cleared window. Tasks queued by
    // Update or DrawGui are left for the next call, so a test that needs their effect calls this
    // twice.
    void Redraw() {
        screen->Bind();
        RenderTaskQueue::RunAll();
        root->Update();
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
    }
    // Whether the control, drawn somewhere below the root, shows light text
    // pixels, or pixels brighter than `level` in any channel.
    bool Lit(const std::shared_ptr<Control>& control, int level, int atLeast) {
        // Middle gives the control's centre, so half the size is taken off to reach its corner: a
        // control 100 wide centred at 300 is read from column 250 through 349.
        const auto [cx, cy] = Middle(root, control);
        const int x0 = cx - control->width / 2, y0 = cy - control->height / 2;
        int lit = 0;
        for (int y = y0; y < y0 + control->height; ++y)
            for (int x = x0; x < x0 + control->width; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                // The darkest of the three channels has to reach the level, so strong colours do
                // not pass for light text: at 200, (200, 210, 220) counts and (255, 255, 40) does
                // not.
                lit += std::min({p.r, p.g, p.b}) >= level;
            }
        return lit >= atLeast;
    }

    // A study form shown on the root, listing the patient's studies.
    std::shared_ptr<PACSStudyForm> ShowStudies(const std::vector<const FiledStudy*>& studies) {
        const auto patient = MakePatient("ID7", "Doe^Jane");
        for (const FiledStudy* filed : studies) patient->AddStudy(filed->study);
        const auto form = PACSStudyForm::Create("PACSStudyForm_0", 10, 10, 1020, 880);
        root->AddChild(form);
        // Set on the inner list directly, not through the form's ViewPatient, so the rows exist
        // when the call returns and no task has to be waited for. The studies were added above,
        // before the list is built.
        form->visibleStudies->SetPatient(patient);
        form->Show(true);
        form->Relayout();
        return form;
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
};

TEST_F(StudyFormPicture, AFormWithTwoStudiesShowsTheirSummariesAndTiles) {
    const FiledStudy rt = FileStudy({"rt-study"});
    const FiledStudy ct = FileStudy({"ct"});
    const auto form = ShowStudies({&rt, &ct});
    Redraw();
    Redraw();
    SaveWindowPng("study-form.png");

    EXPECT_NE(form->GetText(), "Import") << "the counts from the first frame";
    EXPECT_TRUE(Lit(form->visibleStudies->labelPatientInfo, 200, 10));
    std::vector<std::shared_ptr<StudySummary>> summaries;
    std::vector<std::shared_ptr<StudyInfo>> rows;
    // The spacers between studies match neither cast and drop out. Both vectors keep the list's
    // order, so summaries[i] and rows[i] belong to the same study.
    for (const Control::ControlPtr& item : form->visibleStudies->listVisibleStudies->CopyChildren()) {
        if (auto summary = std::dynamic_pointer_cast<StudySummary>(item)) summaries.push_back(summary);
        if (auto row = std::dynamic_pointer_cast<StudyInfo>(item)) rows.push_back(row);
    }
    ASSERT_EQ(summaries.size(), 2u);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& summary : summaries) {
        SCOPED_TRACE(summary->studyDescription->GetText());
        EXPECT_TRUE(Lit(summary->studyDate, 200, 10));
        EXPECT_TRUE(Lit(summary->buttonImportAll, 200, 10));
    }
    // The first study's row: structures, CT, dose; the CT tile shows its image.
    const std::vector<Control::ControlPtr> tiles = rows[0]->CopyChildren();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[1]->name, "SeriesPreview");
    // Level 40 also counts dark greys, which a picture is largely made of, and 256 * 32 = 8192
    // pixels ask for a large lit area, against ten for the text checks.
    EXPECT_TRUE(Lit(tiles[1], 40, 256 * 32)) << "the CT's picture";
    EXPECT_TRUE(Lit(tiles[0], 200, 10)) << "the structure set's text";
    EXPECT_LT(tiles[0]->left.load(), tiles[1]->left.load());
    // Both are children of the same list, so their tops compare directly: first summary, its row,
    // then the second summary.
    EXPECT_LT(summaries[0]->top.load(), rows[0]->top.load());
    EXPECT_LT(rows[0]->top.load(), summaries[1]->top.load());
}

TEST_F(StudyFormPicture, APatientListShowsAnArchiveRowWithItsDateAndADiscRowWithout) {
    const auto archivedPatient = MakePatient("ANON1", "Anon^Archived", "F", "042Y", "2024-05-06 07:08:09");
    AddStudyTo(archivedPatient, "1.1");
    const auto discPatient = MakePatient("DISC2", "Doe^Disc");
    AddStudyTo(discPatient, "2.1");
    AddStudyTo(discPatient, "2.2");
    const auto list = std::make_shared<VerticalControlGroup>("PatientList", 20, 20, 0, 0, true);
    const auto archived = PatientSummary::Create("PatientSummary", archivedPatient);
    const auto disc = PatientSummary::Create("PatientSummary", discPatient);
    list->AddItems({archived, disc});
    root->AddChild(list);
    Redraw();
    SaveWindowPng("patient-rows.png");

    for (const auto& row : {archived, disc}) {
        // The four controls differ in type, so each is cast to the common base to fit in one list.
        SCOPED_TRACE(row->patientId->GetText());
        for (const std::shared_ptr<Control>& part :
             {std::shared_ptr<Control>(row->buttonView), std::shared_ptr<Control>(row->studyCount),
              std::shared_ptr<Control>(row->patientId), std::shared_ptr<Control>(row->patientInfo)})
            EXPECT_TRUE(Lit(part, 200, 10)) << part->name;
    }
    EXPECT_TRUE(Lit(archived->archiveDate, 200, 10));
    EXPECT_EQ(disc->studyCount->GetText(), "2");
    // left counts from a control's parent, so this compares the layout inside the two rows: the ID
    // starts further right in the archive row.
    EXPECT_GT(archived->patientId->left.load(), disc->patientId->left.load());
}

}  // namespace

// Over a white or a black background, at half the GUI's opacity, the form
// looks the same: nothing behind it shows through its texts.
TEST_F(StudyFormPicture, TheFormIsOpaqueWhateverLiesBehindIt) {
    const FiledStudy ct = FileStudy({"ct"});
    const auto form = ShowStudies({&ct});
    const std::uint8_t savedOpacity = GuiOpacity;
    GuiOpacity = 128;
    // Draws the form over one grey level and samples it on a fixed grid, so index i is the same
    // spot in both results. At the 1020 by 880 asked for, steps of 7 give 143 columns and 116
    // rows.
    const auto drawnOver = [&](float background) {
        glClearColor(background, background, background, 1.0f);
        Redraw();
        Redraw();
        std::vector<testsupport::Rgba> pixels;
        const auto [cx, cy] = Middle(root, form);
        // Inside the frame's rounded edges and below its title bar.
        for (int y = cy - form->height / 2 + 36; y < cy + form->height / 2 - 36; y += 7)
            for (int x = cx - form->width / 2 + 12; x < cx + form->width / 2 - 12; x += 7) pixels.push_back(WindowPixel(x, y));
        return pixels;
    };
    const std::vector<testsupport::Rgba> overBlack = drawnOver(0.0f);
    const std::vector<testsupport::Rgba> overWhite = drawnOver(1.0f);
    SaveWindowPng("study-form-over-white.png");
    // Opacity and clear colour are global, so they are put back before the first ASSERT, which
    // would leave the test early and skip anything after it.
    GuiOpacity = savedOpacity;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(overBlack.size(), overWhite.size());
    // With no samples the loop below would find no difference and the test would pass without
    // having looked at anything.
    ASSERT_FALSE(overBlack.empty());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < overBlack.size(); ++i) {
        const testsupport::Rgba a = overBlack[i], b = overWhite[i];
        // A small rounding difference is allowed, summed over the channels: 40, 40, 40 against 42,
        // 42, 42 makes 6 and passes, one step more counts as differing.
        if (std::abs(int(a.r) - int(b.r)) + std::abs(int(a.g) - int(b.g)) + std::abs(int(a.b) - int(b.b)) > 6) ++differing;
    }
    EXPECT_EQ(differing, 0u) << "of " << overBlack.size() << " pixels inside the form; the middle one "
                             << int(overBlack[overBlack.size() / 2].r) << " over black, " << int(overWhite[overWhite.size() / 2].r)
                             << " over white";
}
