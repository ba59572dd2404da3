// The document's game pad, through the reader's polling thread on scripted
// pads: before the agreement only the sticks act; with a scene controller
// the buttons reach its forms and the triggers move the confocal band by
// the empty scan set's size; the document's destruction stops the reader.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/document/DocumentSceneFixture.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/frames/Form.h"
#include "platform/support/ScriptedPads.h"
#include "support/Waiting.h"

namespace {

using namespace documenttest;

class DocumentGamePad : public DocumentScene {
protected:
    void SetUp() override {
        DocumentScene::SetUp();
        CurrentSettings.Set(CurrentDrawSettings{});
        pads->Set(0, {});
        document->StartGamePad(pads);
    }
    void TearDown() override {
        if (document) document->GamePad.reset();
        CurrentSettings.Set(CurrentDrawSettings{});
        DocumentScene::TearDown();
    }

    // Holds `state` on pad 0 until the reader has polled it a few times.
    void Hold(const PadState& state) {
        pads->Set(0, state);
        const int reads = pads->Reads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return pads->Reads() >= reads + 12; }));
    }
    void Press(unsigned button) {
        PadState pressed;
        pressed.buttons = std::uint16_t(button);
        Hold(pressed);
        Hold({});
    }

    std::shared_ptr<platformtest::ScriptedPads> pads = std::make_shared<platformtest::ScriptedPads>();
};

TEST_F(DocumentGamePad, BeforeTheAgreementOnlyTheSticksAct) {
    const bool enabled2D = CurrentSettings.Copy().Enabled2D;
    Press(Controller::A);
    EXPECT_EQ(CurrentSettings.Copy().Enabled2D, enabled2D);
    PadState pushed;
    pushed.thumbRX = 32767;
    Hold(pushed);
    Hold({});
    EXPECT_GT(CurrentSettings.Copy().Translate3D.x, 0.0);
}

TEST_F(DocumentGamePad, WithASceneTheButtonsReachTheFormsAndTheViews) {
    AddSynk(true);
    auto keyAlignForm = std::make_shared<Form>("KeyAlignForm", 0, 0, 100, 100, false);
    keyAlignForm->SetHidden(true);
    TheKeyAlignForm.Set(keyAlignForm);
    document->AddChild(keyAlignForm);
    const bool enabled3D = CurrentSettings.Copy().Enabled3D;

    Press(Controller::Start);
    EXPECT_FALSE(keyAlignForm->hidden);
    Press(Controller::B);
    EXPECT_NE(CurrentSettings.Copy().Enabled3D, enabled3D);
}

TEST_F(DocumentGamePad, TheTriggersMoveTheConfocalBandByTheEmptySetsSize) {
    AddSynk(true);
    AddForm(TheWindowingForm, "WindowingForm", true);
    const float size = std::sqrt(3.0f);
    PadState held;
    held.rightTrigger = 255;
    pads->Set(0, held);
    // Each poll with the trigger held beyond 30 raises the band by size / 500,
    // up to the size.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return CurrentSettings.Copy().Confocal >= size; }));
    EXPECT_EQ(CurrentSettings.Copy().Confocal, size);
}

TEST_F(DocumentGamePad, TheDocumentStopsItsReaderWhenItGoes) {
    const std::weak_ptr<Controller> reader = document->GamePad;
    document->StoreServer->Stop();
    SetLockedDocument(nullptr);
    PrimaryDocument.reset();
    document.reset();
    EXPECT_TRUE(reader.expired());
    const int reads = pads->Reads();
    std::this_thread::sleep_for(Controller::PollInterval * 3);
    EXPECT_EQ(pads->Reads(), reads);
}

}  // namespace
