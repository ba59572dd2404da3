// The main controls panel: its bindings to the live settings (defaults
// shown at the next frame, linked stretching, the rotation kept apart, the
// 3D distance and roll through the camera's fractions), the enabled states
// by the open forms and the axial view, the title with the positions, both
// right-click menus, the wireframe toggle's notifications, and where it
// sits. Clicks go through the real mouse input thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/widgets/ButtonLook.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/elements/ElementSignals.h"
#include "volume/lighting/LightingSettings.h"
#include "volumeforms/lighting/LightingForm.h"
#include "volumeforms/support/ControlsFixture.h"

namespace {

using controlstest::ControlsFixture;

// Drives the panel in both directions. Some tests write CurrentSettings or the scene state, run
// Frame() and then read the controls, while others click, move a slider or run a menu entry and
// then read Settings(). Frame() stands between a state change and the check on a control because
// the panel picks up new state there, whereas slider handlers write the settings at once. The
// static helpers reach the right-click menus' entries without opening the menus. Some entries
// queue their work, so those tests run RenderTaskQueue or a frame before checking. The form, the
// scene controller and the neighbouring forms come from the fixture and are shared by the helpers
// and tests.
class OpacityFormTest : public ControlsFixture {
protected:
    // The menu's entries, in order.
    static std::vector<std::shared_ptr<MenuItem>> Items(const std::shared_ptr<Menu>& menu) {
        std::vector<std::shared_ptr<MenuItem>> items;
        // Children that are not MenuItems fail the cast and are skipped, so the result holds just
        // the entries, still in the order of the copied children.
        for (const Control::ControlPtr& child : menu->items->CopyChildren())
            if (auto item = std::dynamic_pointer_cast<MenuItem>(child)) items.push_back(item);
        return items;
    }
    // Converts each caption to a std::string so that a whole menu can be compared with a list of
    // literals in one check, order included.
    static std::vector<std::string> Texts(const std::shared_ptr<Menu>& menu) {
        std::vector<std::string> texts;
        for (const auto& item : Items(menu)) texts.emplace_back(item->GetText().c_str());
        return texts;
    }
    // Runs the entry's action directly on the test's own thread, with no mouse input and no open
    // menu. The first entry with this text wins. An unknown text is reported as a failure, since
    // otherwise a renamed entry would let checks for "nothing changed" pass without running
    // anything.
    static void Choose(const std::shared_ptr<Menu>& menu, const char* text) {
        for (const auto& item : Items(menu))
            if (item->GetText() == text) {
                item->action();
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }
};

// --- Bindings ---

TEST_F(OpacityFormTest, AfterSetDefaultsEveryControlShowsTheDefaultsAtTheNextFrame) {
    Frame();
    // Gives every control checked below, apart from the wireframe toggle, a value that differs
    // from its default. Without this the later checks could pass on values left from the first
    // frame.
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Opacity2DBezierLeft = s.Opacity2DBezierRight = 0.1f;
        s.Opacity2DScanLeft = s.Opacity2DScanRight = 0.2f;
        s.Opacity3DBezier = 0.3f;
        s.Opacity3DScan = 0.9f;
        s.Zoom2D = {1.8f, 0.2f, 256.0f};
        s.Zoom2DLinked = true;
        s.Flip2D.y = true;
        s.Enabled2D = false;
        s.Enabled3D = true;
        s.EnableMouseScroll = true;
    });
    Frame();
    ASSERT_FLOAT_EQ(form->leftSlider->GetPosition(), 0.1f) << "the odd values are shown first";
    ASSERT_TRUE(form->buttonProne->IsChecked());

    CurrentSettings.Update([](CurrentDrawSettings& s) { s.SetDefaults(); });
    Frame();
    // Compares GetValue() and not the slider position, because the two differ for the stretches:
    // position 0.75 stands for a stretch of 1.5, so the default of 1.0 lies at position 0.5.
    const struct {
        const char* name;
        std::shared_ptr<Slider> slider;
        float value;
    } sliders[] = {
        {"LeftSlider", form->leftSlider, 0.5f},          {"RightSlider", form->rightSlider, 0.5f},
        {"LeftScanSlider", form->leftScanSlider, 1.0f},  {"RightScanSlider", form->rightScanSlider, 1.0f},
        {"Opacity3DBezier", form->opacity3DBezier, 0.75f}, {"Opacity3DScan", form->opacity3DScan, 0.04f},
        {"HorizontalSlider", form->horizontalSlider, 1.0f}, {"VerticalSlider", form->verticalSlider, 1.0f},
    };
    for (const auto& s : sliders) EXPECT_NEAR(s.slider->GetValue(), s.value, 1e-6f) << s.name;
    EXPECT_FALSE(form->linked->IsChecked());
    EXPECT_FALSE(form->buttonProne->IsChecked());
    EXPECT_TRUE(form->button2D->IsChecked());
    EXPECT_FALSE(form->button3D->IsChecked());
    EXPECT_FALSE(form->buttonUseMouseWheel->IsChecked());
    EXPECT_FALSE(form->buttonWireframe->IsChecked());
}

// The stretch is twice the slider position, so 0.75 gives 1.5 and 0.25 gives 0.5. The settings are
// read right after SetPosition with no frame between, so the linked second write has to come from
// the slider's handler and not from a later sync.
TEST_F(OpacityFormTest, LinkedStretchingMovesBothAndUnlinkingKeepsThem) {
    Frame();
    ClickOn(form->linked);
    ASSERT_TRUE(Settings().Zoom2DLinked) << "the link box writes the setting";
    form->horizontalSlider->SetPosition(0.75f, true);
    EXPECT_FLOAT_EQ(Settings().Zoom2D.x, 1.5f);
    EXPECT_FLOAT_EQ(Settings().Zoom2D.y, 1.5f) << "the vertical stretch follows";

    ClickOn(form->linked);
    ASSERT_FALSE(Settings().Zoom2DLinked);
    EXPECT_FLOAT_EQ(Settings().Zoom2D.x, 1.5f) << "unlinking keeps both";
    EXPECT_FLOAT_EQ(Settings().Zoom2D.y, 1.5f);
    // Moves the other slider to a different value, 0.5 against 1.5, so a link still in force would
    // show up in the horizontal stretch.
    form->verticalSlider->SetPosition(0.25f, true);
    EXPECT_FLOAT_EQ(Settings().Zoom2D.y, 0.5f);
    EXPECT_FLOAT_EQ(Settings().Zoom2D.x, 1.5f) << "unlinked, the horizontal stays";
}

// The slider spans -180 to 180 degrees, so position 0.25 gives -180 + 0.25 * 360 = -90. These
// numbers have exact binary forms, which is why the checks allow no tolerance.
TEST_F(OpacityFormTest, RotationMinusNinetyIsExactAndARotationSetElsewhereIsNotShown) {
    Frame();
    form->rotationSlider->SetPosition(0.25f, true);
    EXPECT_EQ(form->GetRotation(), -90.0f);
    EXPECT_EQ(Settings().Rotate2DDegrees, -90.0) << "exactly";

    // A rotation written from elsewhere has to survive the frame in both senses: the slider keeps
    // its -90, and the frame does not write that -90 back over the 45.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Rotate2DDegrees = 45.0; });
    Frame();
    EXPECT_EQ(form->rotationSlider->GetValue(), -90.0f) << "the slider shows the form's own value";
    EXPECT_EQ(Settings().Rotate2DDegrees, 45.0);
}

TEST_F(OpacityFormTest, DistanceAndRollMapTheSliderOntoTheCameraRanges) {
    Frame();
    // The distance and roll handlers write nothing while the form does not see the main view, so
    // the mappings below can be tested only once this holds.
    ASSERT_TRUE(form->SeesMainView());
    form->centerDistanceSlider->SetPosition(0.0f, true);
    EXPECT_NEAR(Settings().Translate3D.z, 25.4, 1e-9);
    form->centerDistanceSlider->SetPosition(1.0f, true);
    EXPECT_NEAR(Settings().Translate3D.z, 1024.0, 1e-9);
    form->sliderRoll->SetPosition(0.0f, true);
    EXPECT_EQ(Settings().Rotate3D.z, -180.0);
    form->sliderRoll->SetPosition(1.0f, true);
    EXPECT_EQ(Settings().Rotate3D.z, 180.0);

    // The frame moves them to the settings, without writing anything.
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        // Works the mapping backwards. The distance runs from 25.4 over a span of 998.6 up to
        // 1024, so half the span is position 0.5. A roll of 90 gives (90 + 180) / 360 = 0.75.
        s.Translate3D.z = 25.4 + 998.6 / 2;
        s.Rotate3D.z = 90.0;
    });
    Frame();
    EXPECT_FLOAT_EQ(form->centerDistanceSlider->GetPosition(), 0.5f);
    EXPECT_FLOAT_EQ(form->sliderRoll->GetPosition(), 0.75f);
}

TEST_F(OpacityFormTest, WithoutTheMainViewNeitherDistanceNorRollIsTouched) {
    // Empties the camera's entry in the map. The form takes note of this during the next frame, so
    // the Frame() call below must come before the sliders are moved.
    Camera::FindOrInsert("MainView") = nullptr;
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Translate3D.z = 300.0;
        s.Rotate3D.z = 10.0;
    });
    Frame();
    ASSERT_FALSE(form->SeesMainView());
    form->centerDistanceSlider->SetPosition(0.0f, true);
    form->sliderRoll->SetPosition(1.0f, true);
    EXPECT_EQ(Settings().Translate3D.z, 300.0);
    EXPECT_EQ(Settings().Rotate3D.z, 10.0);
    Frame();
    // A distance of 300 would place the slider near (300 - 25.4) / 998.6 = 0.275, so a position
    // still at 0 shows that the frame skipped the sync as well.
    EXPECT_FLOAT_EQ(form->centerDistanceSlider->GetPosition(), 0.0f) << "not moved to the settings either";
}

// --- Enabled states ---

struct EnabledCase {
    // The first two say whether the form is open, the opposite sense of SetHidden, so the test
    // negates them.
    bool alignShown, volumeShown, enabled2D;
};

// Builds a name from letters alone, because GoogleTest accepts no spaces or punctuation in
// parameter names, and each combination must give a distinct one. For example {true, false, true}
// becomes "AlignNoVolumesAxial".
std::string Describe(const EnabledCase& c) {
    return std::string(c.alignShown ? "Align" : "NoAlign") + (c.volumeShown ? "Volumes" : "NoVolumes") +
           (c.enabled2D ? "Axial" : "NoAxial");
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it
// the struct would be printed as raw bytes.
void PrintTo(const EnabledCase& c, std::ostream* out) { *out << Describe(c); }

std::string EnabledCaseName(const ::testing::TestParamInfo<EnabledCase>& info) { return Describe(info.param); }

class OpacityFormEnabledTest : public OpacityFormTest, public ::testing::WithParamInterface<EnabledCase> {};

// Two rules are checked together. Either open form disables the 2D and 3D switches, while the
// axial controls are disabled only when the axial view is off and neither form is open.
TEST_P(OpacityFormEnabledTest, ViewSwitchesGiveWayToTheFormsAndTheAxialControlsFollowTheAxialView) {
    const EnabledCase c = GetParam();
    keyAlign->SetHidden(!c.alignShown);
    volumeList->SetHidden(!c.volumeShown);
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Enabled2D = c.enabled2D; });
    Frame();

    const bool formShown = c.alignShown || c.volumeShown;
    EXPECT_EQ(bool(form->button2D->disabled), formShown);
    EXPECT_EQ(bool(form->button3D->disabled), formShown);
    // An open form keeps the axial controls usable even with the axial view off: {true, false,
    // false} gives off = false although both view switches are disabled. Of the eight cases only
    // {false, false, false} gives true.
    const bool off = !c.enabled2D && !formShown;
    for (const Control::ControlPtr& control :
         std::vector<Control::ControlPtr>{form->buttonProne, form->horizontalSlider, form->verticalSlider, form->linked,
                                          form->rotationSlider})
        EXPECT_EQ(bool(control->disabled), off) << control->name;
    const Color expected = off ? ButtonLook::CaptionDisabled : DefaultForegroundColor;
    for (const auto& label : {form->rotationLabel, form->horizontalSliderLabel, form->verticalSliderLabel, form->linkedLabel})
        EXPECT_EQ(Color(label->textColor), expected) << label->name;
    // The other controls stay usable.
    EXPECT_FALSE(form->leftSlider->disabled);
    EXPECT_FALSE(form->buttonUseMouseWheel->disabled);
}

// Lists all eight combinations of the three flags, so a change to either rule meets every case.
INSTANTIATE_TEST_SUITE_P(AllCases, OpacityFormEnabledTest,
                         ::testing::Values(EnabledCase{false, false, false}, EnabledCase{false, false, true},
                                           EnabledCase{true, false, false}, EnabledCase{true, false, true},
                                           EnabledCase{false, true, false}, EnabledCase{false, true, true},
                                           EnabledCase{true, true, false}, EnabledCase{true, true, true}),
                         EnabledCaseName);

// The same two clicks are made twice. The second pair, which does change the settings, shows that
// the clicks reach the buttons, so the first pair was ignored because the switches were disabled.
TEST_F(OpacityFormTest, ADisabledViewSwitchIgnoresClicks) {
    keyAlign->SetHidden(false);
    Frame();
    ClickOn(form->button2D);
    ClickOn(form->button3D);
    EXPECT_TRUE(Settings().Enabled2D) << "the alignment workspace is open";
    EXPECT_FALSE(Settings().Enabled3D);
    keyAlign->SetHidden(true);
    // The enabled state is recomputed in the frame, so hiding the form alone would leave the
    // switches disabled for the clicks that follow.
    Frame();
    ClickOn(form->button2D);
    ClickOn(form->button3D);
    EXPECT_FALSE(Settings().Enabled2D);
    EXPECT_TRUE(Settings().Enabled3D);
}

// --- Title ---

TEST_F(OpacityFormTest, TheTitleShowsTruncatedPositionsOnlyWithCoordinatesOn) {
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    ASSERT_TRUE(area);
    area->SetClickPosition({0.0, 0.0, 0.0, 1.0});
    // The values tell truncation from other roundings: -0.9 must show as 0 where rounding down
    // gives -1, and 7.99 as 7 where rounding to nearest gives 8. The fourth component does not
    // appear in the title.
    BodyArea::SetHoverPosition({-0.9, 250.5, 7.99, 1.0});
    Frame();
    EXPECT_EQ(form->GetText(), "Controls");
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.ShowCoordinates = true; });
    Frame();
    EXPECT_EQ(form->GetText(), "Controls - (Clicked: (0, 0, 0)) [Hovered: (0, 250, 7)]");
    area->SetClickPosition({12.7, -3.2, 0.5, 1.0});
    Frame();
    EXPECT_EQ(form->GetText(), "Controls - (Clicked: (12, -3, 0)) [Hovered: (0, 250, 7)]");
}

// --- Menus ---

TEST_F(OpacityFormTest, TheViewSwitchesCarryTheirMenusInOrder) {
    ASSERT_TRUE(form->button2D->contextMenu);
    ASSERT_TRUE(form->button3D->contextMenu);
    EXPECT_EQ(Texts(form->button2D->contextMenu),
              (std::vector<std::string>{"Name Toggle", "Coordinates Toggle", "Clamp Scroll Toggle",
                                        "Highlight Multiple Toggle", "Reset View"}));
    EXPECT_EQ(Texts(form->button3D->contextMenu),
              (std::vector<std::string>{"Clamp Rotation Toggle", "Spin Toggle", "Precession Toggle",
                                        "Lighting Configuration", "Reset View", "Reset Lighting"}));
}

// The starting values are tooltips on and coordinates off. Running the same entries with and
// without the controller shows that the unchanged settings in the first half come from its
// absence.
TEST_F(OpacityFormTest, NameAndCoordinatesTogglesNeedTheSceneController) {
    const auto axial = form->button2D->contextMenu;
    TheDataSynk.Set(nullptr);
    Choose(axial, "Name Toggle");
    Choose(axial, "Coordinates Toggle");
    EXPECT_TRUE(Settings().ShowTooltips) << "no scene controller: nothing";
    EXPECT_FALSE(Settings().ShowCoordinates);
    TheDataSynk.Set(synk);
    Choose(axial, "Name Toggle");
    Choose(axial, "Coordinates Toggle");
    EXPECT_FALSE(Settings().ShowTooltips);
    EXPECT_TRUE(Settings().ShowCoordinates);
}

TEST_F(OpacityFormTest, ClampSpinAndPrecessionTogglesAlwaysInvert) {
    TheDataSynk.Set(nullptr);
    const auto axial = form->button2D->contextMenu;
    const auto view3D = form->button3D->contextMenu;
    // Two rounds take each toggle both ways, so an action that merely switched its setting on
    // would fail in one of them. The copy in before is a snapshot that later writes do not alter.
    for (int round = 0; round < 2; ++round) {
        const CurrentDrawSettings before = Settings();
        Choose(axial, "Clamp Scroll Toggle");
        Choose(view3D, "Clamp Rotation Toggle");
        Choose(view3D, "Spin Toggle");
        Choose(view3D, "Precession Toggle");
        const CurrentDrawSettings after = Settings();
        EXPECT_NE(after.ClampScrollToggle, before.ClampScrollToggle) << round;
        EXPECT_NE(after.ClampRotationToggle, before.ClampRotationToggle) << round;
        EXPECT_NE(after.EnabledSpin, before.EnabledSpin) << round;
        EXPECT_NE(after.EnabledPrecess, before.EnabledPrecess) << round;
    }
}

// The highlight flag is static and outlives the test, so it is cleared at the start and again at
// the end.
TEST_F(OpacityFormTest, HighlightMultipleNeedsABodyArea) {
    BodyArea::MultipleHighlight = false;
    const auto axial = form->button2D->contextMenu;
    // Keeps the scene controller but removes its body area, which is a different case from having
    // no controller. The replacement controller set below brings an area again.
    synk->ReplaceScene(nullptr, synk->GetVolumeTexture());
    Choose(axial, "Highlight Multiple Toggle");
    EXPECT_FALSE(BodyArea::MultipleHighlight);
    TheDataSynk.Set(std::make_shared<controlstest::ControlsSynk>());
    Choose(axial, "Highlight Multiple Toggle");
    EXPECT_TRUE(BodyArea::MultipleHighlight);
    BodyArea::MultipleHighlight = false;
}

TEST_F(OpacityFormTest, LightingConfigurationShowsTheLightingFormInFront) {
    Choose(form->button3D->contextMenu, "Lighting Configuration");
    RenderTaskQueue::RunAll();  // no lighting form yet: nothing happens

    auto lighting = std::make_shared<LightingForm>("LightingForm", 350, 350, 400, 100);
    doc->AddChild(lighting);
    // Added after the lighting form, so that the lighting form's place at the front has to come
    // from the menu entry and not from being the newest child.
    doc->AddChild(std::make_shared<Form>("Above", 0, 0, 50, 50, false));
    ActiveLightingForm.Set(lighting);
    ASSERT_TRUE(lighting->IsHidden());
    Frame();
    RightClickOn(form->button3D);
    ASSERT_EQ(Menu::GetOpenMenu(), form->button3D->contextMenu) << "the right click opens the 3D menu";
    std::shared_ptr<MenuItem> entry;
    // The simulated click needs the entry object itself, so it is looked up here by its text and
    // not run through Choose.
    for (const auto& item : Items(form->button3D->contextMenu))
        if (item->GetText() == "Lighting Configuration") entry = item;
    ASSERT_TRUE(entry);
    ClickOnMenuEntry(form->button3D->contextMenu, entry);
    EXPECT_TRUE(lighting->IsHidden()) << "shown by the render task, on the main thread";
    Frame();
    EXPECT_FALSE(lighting->IsHidden());
    EXPECT_EQ(doc->CopyChildren().front(), lighting) << "in front";
    // Clears the global slot so that later tests start without a lighting form.
    ActiveLightingForm.Set(nullptr);
}

TEST_F(OpacityFormTest, ResetLightingRestoresTheBlockAndResetViewTheDefaults) {
    CurrentLighting.Update([](LightingSettings& s) {
        s.LightingShininess = 3.0f;
        s.Lights[4].Enabled = false;
    });
    Choose(form->button3D->contextMenu, "Reset Lighting");
    EXPECT_EQ(CurrentLighting.Copy(), LightingSettings::SceneDefaults());

    // Both menus carry their own Reset View entry. The odd values are written again for each,
    // otherwise the second entry would be checked on settings the first had already restored.
    // Unlike Reset Lighting, this check comes after the task queue has run.
    for (const auto& menu : {form->button2D->contextMenu, form->button3D->contextMenu}) {
        CurrentSettings.Update([](CurrentDrawSettings& s) {
            s.Opacity2DBezierLeft = 0.1f;
            s.Enabled2D = false;
        });
        Choose(menu, "Reset View");
        RenderTaskQueue::RunAll();
        EXPECT_FLOAT_EQ(Settings().Opacity2DBezierLeft, 0.5f);
        EXPECT_TRUE(Settings().Enabled2D);
    }
}

// --- Wireframe ---

TEST_F(OpacityFormTest, OneWireframeClickEmitsEachElementSignalOnce) {
    // Runs before the counters are connected, so nothing emitted by the first frame is counted.
    Frame();
    int highlights = 0, groups = 0;
    // The scoped connections end with the test, so the signals do not keep lambdas that refer to
    // the local counters.
    boost::signals2::scoped_connection a = ElementHighlightChanged().connect([&] { ++highlights; });
    boost::signals2::scoped_connection b = ElementGroupChanged().connect([&](ElementGroup*) { ++groups; });
    ClickOn(form->buttonWireframe);
    // Exactly one is required: none would leave listeners uninformed, and two would mean the click
    // was announced twice. The totals of 2 after the second click add one more each.
    EXPECT_EQ(highlights, 1);
    EXPECT_EQ(groups, 1);
    EXPECT_TRUE(elementdrawing::IsWireframe()) << "the axial slices' wireframe switch";
    ClickOn(form->buttonWireframe);
    EXPECT_FALSE(elementdrawing::IsWireframe());
    EXPECT_EQ(highlights, 2);
    EXPECT_EQ(groups, 2);
}

// --- Placement and the update's guard ---

TEST_F(OpacityFormTest, ItSitsAtTheBottomCentreAsHighAsItsLayout) {
    EXPECT_EQ(form->GetHeight(), form->rootLayout->GetHeight() + 20);
    EXPECT_EQ(form->GetTop(), GL::ScaledCellHeight - form->GetHeight());
    EXPECT_EQ(form->GetLeft(), GL::ScaledCellWidth / 2 - form->GetWidth() / 2);
    EXPECT_EQ(form->leftSlider->GetWidth(), 185);
    EXPECT_EQ(form->horizontalSlider->GetWidth(), 162);
    EXPECT_EQ(form->leftSliderLabel->GetWidth(), 185) << "as wide as the scan slider under it";
    EXPECT_EQ(form->verticalSliderLabel->GetWidth(), 162);
    EXPECT_EQ(form->leftSliderLabel->GetText(), "2D Right Half");
    EXPECT_EQ(form->rightSliderLabel->GetText(), "2D Left Half");
    // The lower labels share the widest's width plus 8.
    const int common = form->centerDistanceLabel->GetWidth();
    for (const auto& label : {form->rotationLabel, form->labelRoll, form->opacity3DBezierLabel, form->opacity3DScanLabel})
        EXPECT_EQ(label->GetWidth(), common) << label->name;
    // The expected width is measured from real labels and not written as a number, so it follows
    // the font. Four of the five captions are measured; the roll label is held to the same common
    // width by the loop above.
    int widest = 0;
    for (const char* text : {"2D Rotate", "3D Distance", "3D Brightness", "3D Scans"})
        widest = std::max(widest, EmplaceLabel("Measured", 0, 0, 0, text, Label::AlignRight)->GetWidth());
    EXPECT_EQ(common, widest + OpacityForm::LowerLabelPadding);
    // In its rows, the slider on the label's right.
    EXPECT_GT(form->rotationSlider->left, form->rotationLabel->left + form->rotationLabel->width - 1);
    EXPECT_TRUE(form->HasChild(form->leftScanSlider));
    EXPECT_EQ(form->leftSlider->GetTooltip(), "Fades the template on the left side.");
}

// Whatever width the panel's columns take, each caption stands over its own
// slider, its centre within a few pixels of the slider's.
TEST_F(OpacityFormTest, EachSliderCaptionIsCentredOverItsSlider) {
    const auto centre = [](Control& c) { return c.GetLeft() + c.GetWidth() / 2; };
    // Zero stands for the width the panel took when built. For 900 the new width is followed by
    // Relayout(), so that the columns are placed again before the centres are measured.
    for (const int width : {0, 900}) {
        if (width > 0) {
            form->SetWidth(width);
            form->Relayout();
        }
        SCOPED_TRACE("panel width " + std::to_string(form->GetWidth()));
        const std::pair<std::shared_ptr<Label>, std::shared_ptr<Slider>> pairs[] = {
            {form->leftSliderLabel, form->leftScanSlider},
            {form->rightSliderLabel, form->rightScanSlider},
            {form->horizontalSliderLabel, form->horizontalSlider},
            {form->verticalSliderLabel, form->verticalSlider},
        };
        // Ten pixels of tolerance absorb the integer halving and small layout offsets. The
        // vertical check ties a caption to a nearby slider, since being centred alone would also
        // hold for another slider in the same column.
        for (const auto& [label, slider] : pairs) {
            EXPECT_NEAR(centre(*label), centre(*slider), 10) << label->GetText();
            EXPECT_LT(std::abs(label->GetTop() - slider->GetTop()), 3 * slider->GetHeight()) << label->GetText();
        }
    }
}

TEST_F(OpacityFormTest, OverARemoteConnectionTheScanFadersAreNotPlaced) {
    // Must come before MakeForm(), because the choice of which faders to place is made while the
    // form is built; the fixture's existing form would not change.
    SetEmulateThinClient(true);
    form = MakeForm();
    EXPECT_FALSE(form->HasChild(form->leftScanSlider));
    EXPECT_FALSE(form->HasChild(form->rightScanSlider));
    EXPECT_TRUE(form->HasChild(form->leftSlider));
    EXPECT_TRUE(form->HasChild(form->rightSlider));
    EXPECT_EQ(form->GetTop(), GL::ScaledCellHeight - form->GetHeight()) << "still at the bottom";
}

// The dock edge is likewise fixed when the form is made, so the windowed case uses the fixture's
// form and the full-screen case needs a new one after the flag is set.
TEST_F(OpacityFormTest, FullScreenDocksItAtTheBottomEdgeAndWindowedNowhere) {
    EXPECT_EQ(form->dockEdge.load(), MinimalForm::EdgeNone);
    GL::FullScreen = true;
    form = MakeForm();
    EXPECT_EQ(form->dockEdge.load(), MinimalForm::EdgeBottom);
    EXPECT_EQ(form->GetText(), "Controls");
}

TEST_F(OpacityFormTest, WithoutABodyAreaItHidesAndSkipsTheDockedUpdate) {
    synk->ReplaceScene(nullptr, synk->GetVolumeTexture());
    // Calls the form's own Update() directly, so the hidden state and the zero tab length can be
    // put down to this one call.
    form->Update();
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->tabLength.load(), 0) << "MinimalForm's update did not run";
    TheDataSynk.Set(nullptr);
    // Shows the form again first; otherwise it would still be hidden from the previous step and
    // the last check would prove nothing.
    form->SetHidden(false);
    form->Update();
    EXPECT_TRUE(form->IsHidden()) << "nor without a scene controller";
}

TEST_F(OpacityFormTest, ItNeverBecomesResizableEvenDetached) {
    form->Detach();
    // Gives the detached form a full frame, in which an update could turn the resize flags on,
    // before they are read.
    Frame();
    for (bool flag : {form->resizableLeft.load(), form->resizableRight.load(), form->resizableTop.load(),
                      form->resizableBottom.load()})
        EXPECT_FALSE(flag);
}

}  // namespace
