// The study archival dialog: what its two boxes accept, the request it
// makes (trimmed, only to the callback of its last opening), where it
// opens, and clicks and drags through the mouse input thread.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gui/support/InputThreadFixture.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextBox.h"
#include "import/archive/ArchiveStudyForm.h"

namespace {

// The callback may run on the mouse input thread while the test reads the requests on its own,
// which is why the list is reached through the lock.
class ArchiveStudyFormTest : public widgettest::InputThreadFixture {
protected:
    // The base class goes first, because the document the form is added to comes from it.
    void SetUp() override {
        InputThreadFixture::SetUp();
        form = ArchiveStudyForm::Create("ArchiveStudyForm", 0, 0, 512, 50);
        doc->AddChild(form);
    }
    // The study's name is captured by value, since the form keeps the callback after this function
    // has returned. Each call adds one text, such as "A:ID7|left  lobe", so a single comparison
    // covers the study, the ID and the description.
    ArchiveStudyForm::Callback Recorder(const std::string& study) {
        return [this, study](String id, String description) {
            std::lock_guard guard(lock);
            requests.push_back(study + ":" + id + "|" + description);
        };
    }
    // Returns a copy made under the lock, so a test can compare it while another request comes in.
    std::vector<std::string> Requests() {
        std::lock_guard guard(lock);
        return requests;
    }
    // Sends each character through the box's key handler, so its filter applies just as it does to
    // real typing. The box is emptied first, so that nothing from an earlier call is left in the
    // result.
    static String Typed(TextBox& box, const std::string& keys) {
        box.SetText(String());
        // Without the cast, a character such as 0xE9 would become a negative key code where char
        // is signed, instead of 233.
        for (const char key : keys) box.OnKey(static_cast<unsigned char>(key));
        return box.GetText();
    }
    // A control's position is relative to the form, so the form's own position is added. Call it
    // after Open, which moves the form; an earlier result would point to the wrong place.
    std::pair<int, int> Centre(const Control& control) const {
        return {form->left + control.left + control.width / 2, form->top + control.top + control.height / 2};
    }

    std::shared_ptr<ArchiveStudyForm> form;
    // Guards the list of requests below.
    std::mutex lock;
    std::vector<std::string> requests;
};

TEST_F(ArchiveStudyFormTest, IsBuiltHiddenWithItsTextsAndCloseBox) {
    // The form was created in SetUp and not opened, so it must stay out of sight until Open is
    // called.
    EXPECT_TRUE(form->hidden);
    EXPECT_TRUE(form->closeBox);
    EXPECT_EQ(form->labelCaption->GetText(),
              "Please enter a Patient ID and a Description for this study; this information will be used to lookup "
              "the study later.  It's important not to use any patient-identifying information to remain HIPAA "
              "Compliant.  (For example, use a description along the lines of 'Left Occipital Lobe GBM PostOp')");
    EXPECT_EQ(form->labelPatientId->GetText(), "Patient ID: ");
    EXPECT_EQ(form->labelPatientDescription->GetText(), "Description: ");
    EXPECT_EQ(form->buttonArchive->GetText(), "Archive");
    EXPECT_EQ(form->buttonCancel->GetText(), "Cancel");
    // The caption spans the dialog above the two rows; the buttons below them.
    EXPECT_LT(form->labelCaption->top + form->labelCaption->height, form->textPatientId->top);
    EXPECT_LT(form->textPatientId->top, form->textPatientDescription->top);
    EXPECT_LT(form->textPatientDescription->top, form->buttonArchive->top);
    EXPECT_EQ(form->buttonArchive->top, form->buttonCancel->top);
    EXPECT_LT(form->buttonArchive->left, form->buttonCancel->left);
}

TEST_F(ArchiveStudyFormTest, BoxesKeepOnlyTheCharactersTheyAccept) {
    // The ID box takes letters and digits: the spaces, the hyphen and the full stop are dropped,
    // leaving "aB19".
    EXPECT_EQ(Typed(*form->textPatientId, "a B-1. 9"), "aB19");
    // A letter outside ASCII and a tab are both refused, so the box stays empty.
    EXPECT_EQ(Typed(*form->textPatientId, "\xE9\t"), "");
    // The description drops quotes, the listed punctuation and control characters but keeps spaces
    // and the backslash. The space after \x1f is part of the input and also ends the escape.
    EXPECT_EQ(Typed(*form->textPatientDescription, "L\"*/:<>?|o\\b\x02\x1f e"), "Lo\\b e");
}

TEST_F(ArchiveStudyFormTest, ArchiveRequestsTrimmedTextsThenHides) {
    form->Open("  ID7 ", Recorder("A"));
    EXPECT_FALSE(form->hidden);
    EXPECT_EQ(form->textPatientId->GetText(), "ID7") << "a proposal passes the box's filter as typed text does";
    // Only the ends are trimmed when the request is made: the two spaces inside "left  lobe" have
    // to survive.
    form->textPatientDescription->SetText("  left  lobe ");
    form->OnArchive();
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"A:ID7|left  lobe"}));
}

// Neither box is mandatory. The request is still made, with two empty texts.
TEST_F(ArchiveStudyFormTest, EmptyBoxesStillRequest) {
    form->Open("", Recorder("A"));
    form->OnArchive();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"A:|"}));
}

TEST_F(ArchiveStudyFormTest, OpeningForASecondStudyReplacesTheFirstCallback) {
    form->Open("PA", Recorder("A"));
    form->textPatientDescription->SetText("typed for A");
    // Opened again with no Archive or Cancel in between, so the first callback is still waiting.
    // It must be dropped, and the text typed for the first study must not reach the second.
    form->Open("PB", Recorder("B"));
    EXPECT_EQ(form->textPatientDescription->GetText(), "") << "each opening empties the description";
    form->OnArchive();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"B:PB|"}));
}

TEST_F(ArchiveStudyFormTest, OpensCentredWhereverItWasLeft) {
    // Each pair is top, then left, the order SetPosition takes.
    for (const auto& [top, left] : {std::pair{3, 7}, std::pair{500, 600}}) {
        form->SetPosition(top, left);
        form->Open("P", Recorder("A"));
        EXPECT_EQ(form->top, (800 - form->height) / 2);
        // The expected place assumes a window 1000 wide and 800 high; a form 512 wide would get a
        // left edge of 244.
        EXPECT_EQ(form->left, (1000 - form->width) / 2);
        form->OnCancel();
    }
}

TEST_F(ArchiveStudyFormTest, ClickingArchiveOrCancelThroughTheInputThread) {
    form->Open("P1", Recorder("A"));
    const auto [ax, ay] = Centre(*form->buttonArchive);
    // The checks follow at once, so they rely on ClickAt returning only after the input thread has
    // dealt with the click.
    ClickAt(ax, ay);
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"A:P1|"}));

    form->Open("P2", Recorder("B"));
    const auto [cx, cy] = Centre(*form->buttonCancel);
    ClickAt(cx, cy);
    EXPECT_TRUE(form->hidden);
    // The entry from the first click is still in the list, so a size of 1 means that nothing was
    // added.
    EXPECT_EQ(Requests().size(), 1u) << "cancel requests nothing";
}

TEST_F(ArchiveStudyFormTest, DraggingTheBodyOrTitleMovesNothing) {
    form->Open("P1", Recorder("A"));
    const int top = form->top, left = form->left;
    const int x = form->left + 40, y = form->top + 10;
    // The pointer is moved to the spot before the button goes down, as with a real mouse.
    Send({{MouseMessage::Move, 0, x, y}});
    Send({{MouseMessage::LeftDown, MouseMessage::LeftButton, x, y}});
    // Four moves with the button held, ending 80 to the right and 60 down, exactly where the
    // release follows. A form that followed the mouse would end up away from its starting place.
    for (int step = 1; step <= 4; ++step) Send({{MouseMessage::Move, MouseMessage::LeftButton, x + 20 * step, y + 15 * step}});
    Send({{MouseMessage::LeftUp, 0, x + 80, y + 60}});
    EXPECT_EQ(form->top, top);
    EXPECT_EQ(form->left, left);
    EXPECT_FALSE(form->hidden);
    EXPECT_TRUE(Requests().empty());
}

}  // namespace

namespace {

// The dialog drawn in the window: its frame, the wrapped caption and the two
// buttons show as light pixels on the dark background, saved for a person
// to look at.
class ArchiveStudyFormDrawing : public widgettest::WidgetDrawFixture {};

TEST_F(ArchiveStudyFormDrawing, TheOpenedDialogIsDrawn) {
    const auto form = ArchiveStudyForm::Create("ArchiveStudyForm", 0, 0, 512, 50);
    root->AddChild(form);
    // The callback does nothing, because this test only looks at the drawing.
    form->Open("PATIENT42", [](String, String) {});
    form->textPatientDescription->SetText("Left Occipital Lobe GBM PostOp");
    Redraw();
    SaveWindowPng("archive-study-form.png");
    // Counts the pixels in a control's rectangle with all three colours above 150. The control's
    // place is relative to the form, so the form's corner is added to reach window coordinates.
    const auto lightPixels = [&form](const Control& control) {
        int light = 0;
        const int x0 = form->left + control.left, y0 = form->top + control.top;
        for (int y = y0; y < y0 + control.height; ++y)
            for (int x = x0; x < x0 + control.width; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                // The condition is a bool and adds 1 or 0.
                light += p.r > 150 && p.g > 150 && p.b > 150;
            }
        return light;
    };
    // The thresholds are lower bounds that tell text from an empty area, without tying the test to
    // exact glyphs: the long caption needs more light pixels than the short ID.
    EXPECT_GT(lightPixels(*form->labelCaption), 200) << "the caption's text";
    EXPECT_GT(lightPixels(*form->textPatientId), 20) << "the proposed ID";
    // The form belongs to this test while the root comes from the fixture, so the form is taken
    // out again before the test ends.
    root->RemoveChild(form);
}

}  // namespace
