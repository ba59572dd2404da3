// The orientation key: its title and label, the slice buttons wired once a
// body area exists, the QuadView toggle following the alignment workspace
// without firing, docking, and the edges that resize while it is movable.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/WindowState.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "support/WorkingDirectoryScope.h"
#include "tools/alignment/KeyAlignForm.h"
#include "tools/alignment/KeyAlignView.h"
#include "tools/alignment/KeyForm.h"
#include "tools/alignment/ReorientForm.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/VolumeFormSlots.h"

namespace {

// The using-declaration gives ReplaceScene public access through this type, so a test can swap the
// body area under a live form in one call.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// First slice 10, scan images on slices 12, 15 and 20.
const bodyareatest::Definition ThreeScans{7, 10, 99, 2.5, {300.0, 200.0, 250.0}, {12, 15, 20}};

// Holds a KeyForm under the root widget and a data synk that starts with volumes but no body area.
// A test picks its own starting state by calling PutBodyArea, setting tumorMode or clearing
// TheDataSynk before it calls OnUpdate.
class KeyFormTest : public widgettest::WidgetFixture {
protected:
    // The base SetUp comes first because root is used right after it. The globals the form reads,
    // such as the settings, the highlights and TheDataSynk, are put into a known state before the
    // form is made.
    void SetUp() override {
        WidgetFixture::SetUp();
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(root);
        CurrentSettings.Set(CurrentDrawSettings());
        Element::ClearHighlights(false);
        // GL::FullScreen is global and the docking cases change it, so the value found here is
        // kept for TearDown.
        savedFullScreen = GL::FullScreen;
        GL::FullScreen = false;
        synk = std::make_shared<SceneSynk>();
        volumes = std::make_shared<VolumeTexture>();
        // No body area until a test puts one in.
        synk->ReplaceScene(nullptr, volumes);
        TheDataSynk.Set(synk);
        form = std::make_shared<KeyForm>("KeyForm", 800 - 200, 0, 640, 350);
        // The callback reads the fixture's flag at each call, so a test can change the mode after
        // the form exists and see it at the next OnUpdate.
        form->tumorMode = [this] { return tumorMode; };
        root->AddChild(form);
    }
    // Undoes SetUp in the globals first and in the widget tree last. Whatever stayed set here
    // would be seen by the next test in the same process.
    void TearDown() override {
        ActiveKeyAlignForm.Set(nullptr);
        TheReorientForm.Set(nullptr);
        TheDataSynk.Set(nullptr);
        // Queued render tasks run while the root still has its children, so none is left over for
        // a later test.
        RenderTaskQueue::RunAll();
        Element::ClearHighlights(false);
        Element::HideAll();
        CurrentSettings.Set(CurrentDrawSettings());
        GL::FullScreen = savedFullScreen;
        root->ClearChildren();
        platform::GLWindow& window = testsupport::TestWindow();
        // SetUp forced a size of 1000 by 800, so the GL size goes back to that of the test window
        // itself.
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }

    // A body area of the three-scan definition in the controller, the
    // click on the given slice number.
    std::shared_ptr<BodyArea> PutBodyArea(std::int32_t sliceNumber) {
        // The definition has to be loaded before SetupFromDefinition, which is given only its
        // number.
        bodyareatest::LoadDefinitions(scope, {ThreeScans});
        auto area = BodyArea::Make();
        area->SetupFromDefinition(ThreeScans.number);
        // SliceToZ counts from the first slice, so the first slice number is taken off: slice
        // number 12 becomes 12 - 10 = 2, and 20 becomes 10.
        area->SetClickPosition(glm::dvec4(0.0, 0.0, area->SliceToZ(sliceNumber - ThreeScans.firstSlice), 1.0));
        synk->ReplaceScene(area, volumes);
        return area;
    }
    // The value includes the first slice number in spite of the getter's name: after
    // PutBodyArea(12) it is 12, not 2.
    static std::int32_t SliceNumber(const BodyArea& area) { return area.GetCurrentSliceIndex(); }

    testsupport::WorkingDirectoryScope scope;
    bool tumorMode = false;
    bool savedFullScreen = false;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<VolumeTexture> volumes;
    std::shared_ptr<KeyForm> form;
};

// Checks the layout mostly through relations between neighbouring controls, so that it holds for
// whatever line height the font gives.
TEST_F(KeyFormTest, HoldsItsControlsInTheirLayoutAndStartsHidden) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->GetText(), "Key");
    EXPECT_EQ(form->upSlice->name, "UpSlice");
    EXPECT_EQ(form->downSlice->name, "DownSlice");
    EXPECT_EQ(form->enableAlignButton->name, "EnableAlignButton");
    EXPECT_EQ(form->labelText->name, "LabelText");
    EXPECT_EQ(form->keySagittal->name, "KeySagittal");
    EXPECT_EQ(form->keyCoronal->name, "KeyCoronal");
    EXPECT_TRUE(form->labelText->elide);
    // Four lines wide, three high, each.
    EXPECT_EQ(form->upSlice->GetWidth(), 4 * LineHeight());
    EXPECT_EQ(form->upSlice->GetHeight(), 3 * LineHeight());
    // The label over the whole row, the buttons in a column, the views side
    // by side in equal halves of what is left.
    EXPECT_LT(form->labelText->GetBottom(), form->upSlice->GetTop());
    EXPECT_GT(form->downSlice->GetTop(), form->upSlice->GetBottom());
    // In whole pixels, a top beyond bottom + 31 means a gap of at least 32 between the slice
    // buttons and the toggle.
    EXPECT_GT(form->enableAlignButton->GetTop(), form->downSlice->GetBottom() + 2 * 16 - 1);
    EXPECT_GT(form->keySagittal->GetLeft(), form->upSlice->GetRight());
    EXPECT_EQ(form->keySagittal->GetWidth(), form->keyCoronal->GetWidth());
    // The equal widths checked above would also hold for two collapsed views, so this asks for a
    // real size as well.
    EXPECT_GT(form->keySagittal->GetWidth(), 100);
    EXPECT_EQ(form->keyCoronal->GetLeft(), form->keySagittal->GetRight() + 4);
    // The width is measured from the left edge of the button column to the right edge of the
    // second view, so the label has to span both the buttons and the views.
    EXPECT_EQ(form->labelText->GetWidth(), form->keyCoronal->GetRight() - form->upSlice->GetLeft());
    for (const bool edge : {bool(form->resizableLeft), bool(form->resizableRight), bool(form->resizableTop),
                            bool(form->resizableBottom)})
        EXPECT_FALSE(edge);
    // The orientation choice is made but never placed.
    EXPECT_FALSE(form->Contains(form->labelMainView));
    // The drop-down box exists and has its three entries, yet it is no child of the form, so code
    // may read its selection but cannot expect it on screen.
    EXPECT_FALSE(form->Contains(form->dropDownMainView));
    EXPECT_EQ(form->dropDownMainView->GetSelectedText(), "Axial");
    EXPECT_EQ(form->dropDownMainView->GetCount(), 3);
}

// One row of the title test: which of the three conditions hold, and the title they must give. The
// name also becomes the suffix of the test's name.
struct TitleCase {
    const char* name;
    bool controller;
    bool bodyArea;
    bool tumorMode;
    const char* expected;
};

// GoogleTest finds this overload through the type's namespace and prints the name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const TitleCase& c, std::ostream* out) { *out << c.name; }

class KeyFormTitle : public KeyFormTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(KeyFormTitle, NamesTheClickSliceOnlyInTumourMode) {
    const TitleCase& c = GetParam();
    // The slice number passed is 42 + 10 = 52, which PutBodyArea turns back into slice 42. The
    // title must show 42, so it leaves out the first slice number.
    if (c.bodyArea) PutBodyArea(42 + ThreeScans.firstSlice);
    // The controller is removed after the body area was put in, so the area exists but the form
    // has no way to reach it.
    if (!c.controller) TheDataSynk.Set(nullptr);
    tumorMode = c.tumorMode;
    form->OnUpdate();
    EXPECT_EQ(form->GetText(), c.expected);
}

// A controller without a body area still gives the separator and the slice -1, hence "Key - -1".
// Only a missing controller or leaving the tumour mode brings back the bare "Key".
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFormTitle,
    testing::Values(TitleCase{"TumourModeOnSlice42", true, true, true, "Key - 42"},
                    TitleCase{"OutsideTumourMode", true, true, false, "Key"},
                    TitleCase{"TumourModeWithoutBodyArea", true, false, true, "Key - -1"},
                    TitleCase{"TumourModeWithoutController", false, true, true, "Key"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

// The empty name comes last on purpose: nothing is highlighted in that round, so the label has to
// lose "Heart" again and not keep its last text.
TEST_F(KeyFormTest, TheLabelFollowsTheLastSelectedName) {
    for (const char* name : {"Left lung", "Heart", ""}) {
        // Clearing in each round leaves the new element as the only highlighted one.
        Element::ClearHighlights(false);
        if (*name) Element::Highlight(Element::CreateCustom(name), true, false);
        form->OnUpdate();
        EXPECT_EQ(form->labelText->GetText(), name);
    }
}

// The buttons get their slots from OnUpdate, and only once a body area is there. The test covers
// the time before that, the wiring itself and the stepping.
TEST_F(KeyFormTest, UpAndDownDoNothingBeforeABodyAreaThenStepThroughTheScanSlicesWiredOnce) {
    form->OnUpdate();
    form->upSlice->PerformClick();
    form->downSlice->PerformClick();
    // The frame before has run without a body area, so the signals must still be empty, and the
    // clicks above had nothing to call.
    EXPECT_TRUE(form->upSlice->click.empty());
    EXPECT_TRUE(form->downSlice->click.empty());

    const std::shared_ptr<BodyArea> area = PutBodyArea(12);
    // Several frames run because OnUpdate is called over and over. If each frame connected again,
    // one click would step more than once, from 12 straight past 15.
    for (int frame = 0; frame < 3; ++frame) form->OnUpdate();
    EXPECT_EQ(form->upSlice->click.num_slots(), 1u);
    EXPECT_EQ(form->downSlice->click.num_slots(), 1u);

    std::vector<std::int32_t> seen;
    // Starting at 12, two clicks up give 15 and 20 and two clicks down give 15 and 12. The slices
    // between the scan images, such as 13 and 14, are skipped.
    for (const auto& button : {form->upSlice, form->upSlice, form->downSlice, form->downSlice}) {
        button->PerformClick();
        seen.push_back(SliceNumber(*area));
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{15, 20, 15, 12}));
}

// The slots are connected while the first body area is current, but they must look up the area at
// the time of the click.
TEST_F(KeyFormTest, AClickStepsTheBodyAreaCurrentThenAndNothingWhileItIsGone) {
    const std::shared_ptr<BodyArea> first = PutBodyArea(12);
    form->OnUpdate();
    synk->ReplaceScene(nullptr, volumes);
    form->upSlice->PerformClick();
    form->downSlice->PerformClick();
    // The test still owns the first area, so a slot that had kept hold of it would have moved it
    // off slice 12.
    EXPECT_EQ(SliceNumber(*first), 12);

    const std::shared_ptr<BodyArea> second = PutBodyArea(15);
    // No OnUpdate runs between the swap and this click, so the existing slot has to find the new
    // area by itself, going from 15 to 20.
    form->upSlice->PerformClick();
    EXPECT_EQ(SliceNumber(*second), 20);
}

// Adds an alignment workspace, registered as the active one, and records the toggle's signals in
// order. This lets a test tell a click, which fires, from the form's own syncing, which must not.
class KeyFormWorkspace : public KeyFormTest {
protected:
    void SetUp() override {
        KeyFormTest::SetUp();
        workspace = std::make_shared<KeyAlignForm>("KeyAlignForm", 0, 0, 0, 0);
        root->AddChild(workspace);
        ActiveKeyAlignForm.Set(workspace);
        // Makes a slot that appends its label to fired. Only the pointer is copied into the slot,
        // which is enough because string literals live as long as the program.
        const auto count = [this](const char* what) {
            return [this, what](std::shared_ptr<CheckBox>, bool) { fired.emplace_back(what); };
        };
        connections.emplace_back(form->enableAlignButton->checked.connect(count("checked")));
        connections.emplace_back(form->enableAlignButton->unchecked.connect(count("unchecked")));
    }

    std::shared_ptr<KeyAlignForm> workspace;
    std::vector<std::string> fired;
    // Declared after fired and so destroyed before it: the slots are disconnected while the vector
    // they write to still exists.
    std::vector<boost::signals2::scoped_connection> connections;
};

TEST_F(KeyFormWorkspace, QuadViewShowsAndHidesTheWorkspace) {
    form->enableAlignButton->PerformClick();
    EXPECT_FALSE(workspace->IsHidden());
    form->enableAlignButton->PerformClick();
    EXPECT_TRUE(workspace->IsHidden());
    // Comparing the whole list also rules out extra signals: two clicks give exactly one entry
    // each.
    EXPECT_EQ(fired, (std::vector<std::string>{"checked", "unchecked"}));
}

TEST_F(KeyFormWorkspace, ClosingTheWorkspaceUnchecksQuadViewByTheNextFrameWithoutFiring) {
    // The form starts hidden, so it has to be shown for the later check that closing the workspace
    // leaves it visible.
    form->Show(false);
    form->enableAlignButton->PerformClick();
    ASSERT_FALSE(workspace->IsHidden());
    // The opening click has already recorded "checked", and only what happens from here on counts.
    fired.clear();

    workspace->buttonClose->PerformClick();
    EXPECT_TRUE(workspace->IsHidden());
    // The close box acts on the workspace alone; the toggle catches up in the form's next
    // OnUpdate.
    form->OnUpdate();
    EXPECT_FALSE(form->enableAlignButton->IsChecked());
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(form->IsHidden()) << "nothing else is hidden";

    // Opened by other means, it is followed the other way, again silently.
    workspace->Show(true);
    form->OnUpdate();
    EXPECT_TRUE(form->enableAlignButton->IsChecked());
    // Had the sync fired the toggle's signals, their slots could have acted on the workspace, so
    // its state is checked as well.
    EXPECT_FALSE(workspace->IsHidden());
    EXPECT_TRUE(fired.empty());
}

// ActiveKeyAlignForm stays null in this fixture, so OnUpdate has nothing to follow and keeps the
// state the click left.
TEST_F(KeyFormTest, WithoutAWorkspaceTheToggleIsLeftAloneAndItsSlotsDoNothing) {
    form->enableAlignButton->PerformClick();
    form->OnUpdate();
    EXPECT_TRUE(form->enableAlignButton->IsChecked());
    // Called directly, with no workspace to hide; the test asks only that it returns.
    form->OnQuadViewUnchecked();
}

// One docking mode and the edge it must give: no edge in a window, the right edge in full screen.
struct DockCase {
    const char* name;
    bool fullScreen;
    std::int32_t edge;
};

void PrintTo(const DockCase& c, std::ostream* out) { *out << c.name; }

class KeyFormDock : public KeyFormTest, public testing::WithParamInterface<DockCase> {};

TEST_P(KeyFormDock, ClearsMovableSetsTheEdgeAndTurnsAutoHideOn) {
    GL::FullScreen = GetParam().fullScreen;
    // Detaching first makes the form movable, so the cleared flags below are the work of Dock and
    // not the starting state.
    form->Detach();
    form->Dock();
    EXPECT_FALSE(form->movableX);
    EXPECT_FALSE(form->movableY);
    EXPECT_EQ(form->dockEdge, GetParam().edge);
    EXPECT_TRUE(form->IsAutoHide());
    // Auto-hide is on in both modes, but its box becomes a child of the form only when there is an
    // edge, so the windowed case has the flag without the box.
    EXPECT_EQ(form->HasChild(form->autoHideBox), GetParam().edge != MinimalForm::EdgeNone);
}

INSTANTIATE_TEST_SUITE_P(Modes, KeyFormDock,
                         testing::Values(DockCase{"Windowed", false, MinimalForm::EdgeNone},
                                         DockCase{"FullScreen", true, MinimalForm::EdgeRight}),
                         [](const testing::TestParamInfo<DockCase>& info) { return std::string(info.param.name); });

// The edges are recomputed in OnUpdate, so each change of the docking state is followed by a frame
// before they are compared.
TEST_F(KeyFormTest, RightTopAndBottomResizeExactlyWhileMovable) {
    struct Edges {
        bool left, right, top, bottom;
        // The defaulted comparison covers all four edges, which lets one expectation check the
        // whole set.
        bool operator==(const Edges&) const = default;
    };
    const auto edges = [this] {
        return Edges{form->resizableLeft, form->resizableRight, form->resizableTop, form->resizableBottom};
    };
    form->OnUpdate();
    EXPECT_EQ(edges(), (Edges{false, false, false, false})) << "docked";
    form->Detach();
    form->OnUpdate();
    // The left edge is the base form's, which a detached form resizes too.
    EXPECT_EQ(edges(), (Edges{true, true, true, true})) << "detached, movable";
    // The qualified name calls the base form's Dock without virtual dispatch, so the edges have to
    // follow the movable state and not depend on the Dock the form itself is called with.
    form->MinimalForm::Dock();
    form->OnUpdate();
    EXPECT_EQ(edges(), (Edges{false, false, false, false})) << "docked again";
}

}  // namespace
