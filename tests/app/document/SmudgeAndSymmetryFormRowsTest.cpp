// The smudge and symmetry rows of the start-up table: their makers give the
// two forms hidden, and the smudge tool's drag handler hears the scene's
// second pointer signal.
#include <gtest/gtest.h>

#include <memory>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneMouseSteps.h"
#include "app/document/FormMakers.h"
#include "app/document/SmudgeFormRow.h"
#include "app/document/SymmetryFormRow.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Label.h"
#include "tools/pointer/ScenePointerTools.h"
#include "tools/smudge/SmudgeForm.h"
#include "tools/symmetry/SymmetryForm.h"
#include "volume/set/VolumeTexture.h"

namespace {

// The using-declaration makes ReplaceScene public, so the fixture can hand over a body area and a
// volume texture directly.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// Gives each test a scene with a body area and empty smudge and symmetry rows, then puts the
// earlier rows back.
class SmudgeAndSymmetryFormRows : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The rows are kept and then emptied, so a maker found later can only come from the
        // Install call of the test itself.
        savedSmudge = FindFormRow("SmudgeForm");
        savedSymmetry = FindFormRow("SymmetryForm");
        RegisterFormRow("SmudgeForm", {});
        RegisterFormRow("SymmetryForm", {});
        // Pointer handlers are global; one left by an earlier test could take the drag before the
        // smudge tool hears it.
        ClearScenePointerHandlers();
        SetLockedDocument(root);
        synk = std::make_shared<SceneSynk>();
        area = BodyArea::Make();
        synk->ReplaceScene(area, std::make_shared<VolumeTexture>());
        TheDataSynk.Set(synk);
    }
    void TearDown() override {
        // Waiting tasks run while the scene controller is still set, since they may have been
        // posted by forms that use it.
        RenderTaskQueue::RunAll();
        TheDataSynk.Set(nullptr);
        ClearScenePointerHandlers();
        RegisterFormRow("SmudgeForm", savedSmudge);
        RegisterFormRow("SymmetryForm", savedSymmetry);
        WidgetFixture::TearDown();
    }

    FormRowHooks savedSmudge;
    FormRowHooks savedSymmetry;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
};

TEST_F(SmudgeAndSymmetryFormRows, TheSmudgeRowMakesTheToolThatTheSecondPointerSignalReaches) {
    InstallSmudgeForm();
    const FormRowHooks row = FindFormRow("SmudgeForm");
    ASSERT_TRUE(row.make);
    const auto form = std::dynamic_pointer_cast<SmudgeForm>(row.make("SmudgeForm", 360, 600, 400, 100));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "SmudgeForm");
    EXPECT_TRUE(form->IsHidden());
    // The form starts hidden, so it is shown first, and the drain finishes what showing it may
    // have posted before the drag arrives.
    form->Show(true);
    RenderTaskQueue::RunAll();

    ConnectScenePointerTools(*synk);
    // The point is given in template space and sent as a world position, so the handler has to
    // convert it back. The label then shows the voxel with the fractions cut off: (3.9, 2.2, 1.5)
    // gives (3, 2, 1), where rounding would give 4 for the first number.
    const glm::dvec4 world = area->TemplateToWorld(glm::dvec4(3.9, 2.2, 1.5, 1.0));
    MouseEventArgs drag;
    drag.type = MouseEventType::LeftDrag;
    drag.leftButton = true;
    drag.dx = 2.0;
    scenemouse::EmitPointerSignals(drag, world);
    // The handler marks the event as taken, which tells the sender that the drag was used.
    EXPECT_TRUE(drag.consumed);
    EXPECT_EQ(form->currentPositionLabel->GetText(), "(3, 2, 1)");
    EXPECT_EQ(form->previousPositionLabel->GetText(), "(0, 0, 0)") << "the first drag starts at the origin";
}

TEST_F(SmudgeAndSymmetryFormRows, TheSymmetryRowMakesTheFinderHidden) {
    InstallSymmetryForm();
    const FormRowHooks row = FindFormRow("SymmetryForm");
    ASSERT_TRUE(row.make);
    const auto form = std::dynamic_pointer_cast<SymmetryForm>(row.make("SymmetryForm", 360, 600, 400, 100));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "SymmetryForm");
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->GetText(), "Symmetry Finder");
}

}  // namespace
