// The alignment workspace: its layout, the exclusive mode toggles and the
// reference structures they show, showing and hiding, reset, zoom, the keys
// it swallows and the reorientation choice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/views/BodyArea3DView.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/frames/Form.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/input/VirtualKeys.h"
#include "tools/alignment/KeyAlignForm.h"
#include "tools/alignment/KeyAlignView.h"
#include "tools/alignment/ReorientForm.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/VolumeFormSlots.h"

namespace {

// The using-declaration makes ReplaceScene callable from the tests, so the fixture can install a
// scene it built itself.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// A turn and a move away from the identity, so that a reset to identity and a cancelled change
// give visibly different results.
const glm::dmat4 Turned = glm::rotate(glm::dmat4(1.0), 0.4, glm::dvec3(0.0, 0.0, 1.0));
const glm::dvec4 Moved(4.0, -2.0, 6.0, 1.0);

// The tests fill this by position, so the order of the five flags matters: Modes{true, false,
// false, false, false} is align alone. Moving a field would silently change what each expectation
// means.
struct Modes {
    bool align, alignTexture, pan, rotate, recenter;
    // Compares all five flags at once, so an expectation also fails when a toggle that should have
    // gone off stays on.
    bool operator==(const Modes&) const = default;
};
// Copies the five flags inside one Read call, so they come from a single look at the settings.
Modes LiveModes() {
    return CurrentSettings.Read([](const CurrentDrawSettings& s) {
        return Modes{s.AlignMode, s.AlignTextureMode, s.PanMode, s.RotateMode, s.RecenterMode};
    });
}
// Writes the flags straight into the settings without clicking a button, which is how the tests
// stand in for a change made outside the form.
void SetLiveModes(const Modes& m) {
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.AlignMode = m.align;
        s.AlignTextureMode = m.alignTexture;
        s.PanMode = m.pan;
        s.RotateMode = m.rotate;
        s.RecenterMode = m.recenter;
    });
}

// Counts as shown only when both sides are on. A missing root gives false as well, so an expected
// false does not prove that the element exists.
bool AnatomyRootShown() {
    const Element* root = Element::Find(BodyArea::AnatomyRootUid);
    return root && root->shownLeft && root->shownRight;
}

class KeyAlignFormTest : public widgettest::WidgetFixture {
protected:
    // The order matters: the base fixture comes first because root is used right after it, and
    // root gets its 1000 by 800 bounds before the form is built, since the layout test expects a
    // size derived from them.
    void SetUp() override {
        WidgetFixture::SetUp();
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(root);
        // Elements are found through static calls, so flags left on by an earlier test would
        // otherwise be seen here.
        Element::HideAll();
        // The reference structures' root, as the reference data makes it.
        Element::FindOrCreate(BodyArea::AnatomyRootUid);
        CurrentSettings.Set(CurrentDrawSettings());
        synk = std::make_shared<SceneSynk>();
        area = BodyArea::Make();
        volumes = std::make_shared<VolumeTexture>();
        // Template, view and images share one turn and one move but get the scales 2, 1.5 and 0.5,
        // so a scale ending up in the wrong transform can be told apart.
        area->SetTemplateTransform(Turned, Moved, glm::dvec4(2.0, 2.0, 2.0, 1.0));
        area->SetViewTransform(Turned, Moved, 1.5);
        volumes->SetGlobalTransform(Turned, Moved, glm::dvec4(0.5, 0.5, 0.5, 1.0));
        synk->ReplaceScene(area, volumes);
        TheDataSynk.Set(synk);
        // The bounds passed here are all zero, yet the layout test finds the form at 10, 10 with
        // 980 by 780, so its place does not come from these arguments.
        form = std::make_shared<KeyAlignForm>("KeyAlignForm", 0, 0, 0, 0);
        root->AddChild(form);
        volumeForm = std::make_shared<Form>("VolumeForm", 10, 10, 200, 200, false);
        root->AddChild(volumeForm);
        // The false does not mean hide: the tests of Show and ToggleVisible assert that this form
        // is visible before they begin.
        volumeForm->Show(false);
        TheVolumeListForm.Set(volumeForm);
    }
    // Empties the global holders first and then drains the queue, so tasks still waiting run
    // without a scene and are not left for the next test. The base fixture goes last because root
    // is still needed until then.
    void TearDown() override {
        TheVolumeListForm.Set(nullptr);
        TheReorientForm.Set(nullptr);
        TheDataSynk.Set(nullptr);
        RenderTaskQueue::RunAll();
        Element::HideAll();
        CurrentSettings.Set(CurrentDrawSettings());
        root->ClearChildren();
        // SetUp told GL the window was 1000 by 800, so the real size of the shared test window is
        // put back for later tests.
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }

    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
    std::shared_ptr<VolumeTexture> volumes;
    std::shared_ptr<KeyAlignForm> form;
    std::shared_ptr<Form> volumeForm;
};

// A margin of 10 on each side of the 1000 by 800 root leaves 1000 - 20 = 980 by 800 - 20 = 780.
TEST_F(KeyAlignFormTest, CoversTheGuiLessTenAndSplitsTheQuadIntoEqualCells) {
    EXPECT_EQ(form->GetTop(), 10);
    EXPECT_EQ(form->GetLeft(), 10);
    EXPECT_EQ(form->GetWidth(), 980);
    EXPECT_EQ(form->GetHeight(), 780);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_TRUE(form->minimizeBox->IsHidden());
    // The axial cell is the measure for the other three. The lower bound of 100 is needed because
    // four collapsed cells would also be equal.
    const int cellWidth = form->keyAxialAlign->GetWidth(), cellHeight = form->keyAxialAlign->GetHeight();
    EXPECT_GT(cellWidth, 100);
    EXPECT_GT(cellHeight, 100);
    for (const std::shared_ptr<Control>& view :
         std::vector<std::shared_ptr<Control>>{form->key3DAlign, form->keySagittalAlign, form->keyCoronalAlign}) {
        EXPECT_EQ(view->GetWidth(), cellWidth) << view->name;
        EXPECT_EQ(view->GetHeight(), cellHeight) << view->name;
    }
    // The cells lie 4 apart: axial top left, 3D to its right, sagittal below the axial one and
    // coronal in the remaining corner.
    EXPECT_EQ(form->key3DAlign->GetLeft() - form->keyAxialAlign->GetLeft(), cellWidth + 4);
    EXPECT_EQ(form->keySagittalAlign->GetTop() - form->keyAxialAlign->GetTop(), cellHeight + 4);
    EXPECT_EQ(form->keyCoronalAlign->GetLeft(), form->key3DAlign->GetLeft());
    EXPECT_EQ(form->keyCoronalAlign->GetTop(), form->keySagittalAlign->GetTop());
    // Both "Translate" and "Track" bear the name "ButtonPanMode".
    EXPECT_EQ(form->buttonPanMode->name, "ButtonPanMode");
    EXPECT_EQ(form->buttonTrack->name, "ButtonPanMode");
    // With equal names only the pointers can show that these are two buttons, so a lookup by name
    // cannot tell them apart.
    EXPECT_NE(form->buttonPanMode, form->buttonTrack);
    // The reorientation form is made with the document, hidden.
    const std::shared_ptr<ReorientForm> reorient = TheReorientForm.Get();
    ASSERT_TRUE(reorient);
    EXPECT_TRUE(reorient->IsHidden());
}

// Each click must switch off the mode before it, and clicking the active toggle again switches it
// off too. The structures stay up when one align mode replaces the other and go only when neither
// is left.
TEST_F(KeyAlignFormTest, AnatomyAfterTranslateLeavesOnlyAlignOnAndShowsTheStructures) {
    form->buttonPanMode->PerformClick();
    EXPECT_EQ(LiveModes(), (Modes{false, false, true, false, false}));
    form->alignModeButton->PerformClick();
    EXPECT_EQ(LiveModes(), (Modes{true, false, false, false, false}));
    EXPECT_TRUE(AnatomyRootShown());
    // The crosshair may be absent, which is accepted; the null test comes first so that shownLeft
    // is read only on an existing one.
    EXPECT_TRUE(area->GetOriginCrosshair() == nullptr || area->GetOriginCrosshair()->shownLeft);
    form->buttonAlignTextureMode->PerformClick();
    EXPECT_EQ(LiveModes(), (Modes{false, true, false, false, false}));
    EXPECT_TRUE(AnatomyRootShown());
    form->buttonAlignTextureMode->PerformClick();
    EXPECT_EQ(LiveModes(), (Modes{false, false, false, false, false}));
    EXPECT_FALSE(AnatomyRootShown());
}

// OnUpdate carries the flags back to the buttons. The Track button follows RecenterMode and not
// PanMode, although it shares its name with the Translate button.
TEST_F(KeyAlignFormTest, TogglesFollowFlagsSetElsewhere) {
    SetLiveModes({false, false, false, true, true});
    form->OnUpdate();
    EXPECT_TRUE(form->buttonRotateMode->IsChecked());
    EXPECT_TRUE(form->buttonTrack->IsChecked());
    EXPECT_FALSE(form->buttonPanMode->IsChecked());
}

// Starting with all five flags on shows which ones Show clears: both align flags and pan go,
// rotate and recenter stay. After Hide none is left.
TEST_F(KeyAlignFormTest, ShowClearsAlignAndPanAndHidesTheVolumeFormHideHidesTheStructures) {
    SetLiveModes({true, true, true, true, true});
    ASSERT_FALSE(volumeForm->IsHidden());
    form->Show(true);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(volumeForm->IsHidden());
    EXPECT_EQ(LiveModes(), (Modes{false, false, false, true, true}));
    form->alignModeButton->PerformClick();
    ASSERT_TRUE(AnatomyRootShown());
    form->Hide();
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(AnatomyRootShown());
    EXPECT_EQ(LiveModes(), (Modes{false, false, false, false, false}));
}

// The game pad toggles the form: through Show and Hide like every other way.
TEST_F(KeyAlignFormTest, ToggleVisibleGoesThroughShowAndHide) {
    SetLiveModes({false, false, true, false, false});
    ASSERT_FALSE(volumeForm->IsHidden());
    form->ToggleVisible(true);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(volumeForm->IsHidden());
    EXPECT_EQ(LiveModes(), (Modes{false, false, false, false, false}));
    form->alignModeButton->PerformClick();
    ASSERT_TRUE(AnatomyRootShown());
    form->ToggleVisible(true);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(AnatomyRootShown());
    EXPECT_EQ(LiveModes(), (Modes{false, false, false, false, false}));
}

// The mode is switched on by a click and not by writing the flag, so the structures are really up
// and Reset has something to hide.
TEST_F(KeyAlignFormTest, ResetWithImagesOnGivesIdentityAndEveryToggleOff) {
    form->buttonAlignTextureMode->PerformClick();
    ASSERT_TRUE(AnatomyRootShown());
    form->buttonReset->PerformClick();
    const VolumeTexture::GlobalTransform g = volumes->GetGlobalTransform();
    // Exact comparison is intended: a reset has to store the identity itself, not a product that
    // comes close to it.
    EXPECT_EQ(g.rotation, glm::dmat4(1.0));
    EXPECT_EQ(g.translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));
    EXPECT_EQ(g.scale, glm::dvec4(1.0));
    const BodyArea::TemplateTransform t = area->GetTemplateTransform();
    EXPECT_EQ(t.rotation, glm::dmat4(1.0));
    EXPECT_EQ(t.scale, glm::dvec4(1.0));
    const BodyArea::UniformTransform v = area->GetViewTransform();
    EXPECT_EQ(v.rotation, glm::dmat4(1.0));
    EXPECT_EQ(v.scale, 1.0);
    EXPECT_EQ(LiveModes(), (Modes{false, false, false, false, false}));
    EXPECT_FALSE(AnatomyRootShown());
}

// One step is a factor of 1.1: the scale goes from 1.5 to 1.65 and the 3D depth from 200 to about
// 181.8, and zooming out undoes both.
TEST_F(KeyAlignFormTest, ZoomInThenOutRestoresScaleAndKeepsTheClickOnItsTemplatePoint) {
    area->SetClickPosition(glm::dvec4(3.0, -7.0, 2.0, 1.0));
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Translate3D.z = 200.0; });
    // Taken before the first zoom as the reference. The click is read afresh after each step,
    // because what must hold is the template point it maps to, not its world position.
    const glm::dvec4 onTemplate = area->WorldToTemplate(BodyArea::GetClickPosition());
    form->buttonZoomIn->PerformClick();
    EXPECT_NEAR(area->GetViewTransform().scale, 1.5 * 1.1, 1e-12);
    EXPECT_NEAR(CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.Translate3D.z; }), 200.0 / 1.1,
                1e-9);
    const glm::dvec4 zoomedIn = area->WorldToTemplate(BodyArea::GetClickPosition());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(zoomedIn[i], onTemplate[i], 1e-9) << i;
    form->buttonZoomOut->PerformClick();
    EXPECT_NEAR(area->GetViewTransform().scale, 1.5, 1e-12);
    EXPECT_NEAR(CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.Translate3D.z; }), 200.0, 1e-9);
    const glm::dvec4 back = area->WorldToTemplate(BodyArea::GetClickPosition());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], onTemplate[i], 1e-9) << i;
}

TEST_F(KeyAlignFormTest, EveryKeyIsHandledAndEscapeLeavesTheFormOpen) {
    form->Show(true);
    // The list mixes plain character codes, such as 27 for escape, with virtual keys that have 256
    // added, so both forms of escape are tried.
    for (const int key : {27, platform::VK_ESCAPE + 256, int('a'), platform::VK_RETURN + 256}) {
        EXPECT_TRUE(form->OnKey(key)) << key;
        EXPECT_FALSE(form->IsHidden()) << key;
    }
}

// One button of the reorientation form and the view transform expected after pressing it.
struct ReorientCase {
    std::string name;
    const char* button;
    glm::dmat4 rotation;
    glm::dvec4 translation;
    double scale;
};
// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const ReorientCase& c, std::ostream* os) { *os << c.name; }

class ReorientChoice : public KeyAlignFormTest, public ::testing::WithParamInterface<ReorientCase> {};

TEST_P(ReorientChoice, HidesTheFormAndSetsTheViewAsChosen) {
    // The fixture gives template and images the same turn, which would make the two choices look
    // alike. This other turn shows which one the view was taken from.
    const auto otherTurn = glm::rotate(glm::dmat4(1.0), -0.9, glm::dvec3(1.0, 0.0, 0.0));
    volumes->SetGlobalTransform(otherTurn, glm::dvec4(1.0, 2.0, 3.0, 1.0), glm::dvec4(1.0));
    form->buttonReorient->PerformClick();
    const std::shared_ptr<ReorientForm> reorient = TheReorientForm.Get();
    ASSERT_TRUE(reorient);
    ASSERT_FALSE(reorient->IsHidden());
    // Held as a std::string so that the comparisons below go by content and not by pointer.
    const std::string chosen = GetParam().button;
    const std::shared_ptr<PictureButton> button = chosen == "ButtonBodyArea" ? reorient->buttonBodyArea
                                                  : chosen == "ButtonImages"   ? reorient->buttonImages
                                                                               : reorient->buttonCancel;
    // An unknown name falls through to the cancel button above, and this check catches it.
    ASSERT_EQ(button->name, chosen);
    button->PerformClick();
    EXPECT_TRUE(reorient->IsHidden());
    const BodyArea::UniformTransform v = area->GetViewTransform();
    const glm::dmat4 expected = GetParam().rotation;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(v.rotation[c][r], expected[c][r], 1e-12);
    // Only x, y and z are compared: negating a whole vector such as Moved also turns its w into
    // -1, which is not part of the expectation.
    EXPECT_EQ(glm::dvec3(v.translation), glm::dvec3(GetParam().translation));
    EXPECT_EQ(v.scale, GetParam().scale);
}

// The images' turn is the one the test gives them: -0.9 about x.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ReorientChoice,
    ::testing::Values(ReorientCase{"BodyArea", "ButtonBodyArea", glm::inverse(Turned), -Moved, 1.0},
                      ReorientCase{"Images", "ButtonImages", glm::inverse(glm::rotate(glm::dmat4(1.0), -0.9,
                                                                                      glm::dvec3(1.0, 0.0, 0.0))),
                                   glm::dvec4(-1.0, -2.0, -3.0, -1.0), 1.0},
                      ReorientCase{"Cancel", "ButtonCancel", Turned, Moved, 1.5}),
    [](const ::testing::TestParamInfo<ReorientCase>& info) { return info.param.name; });

}  // namespace
