// The recorder's row of the start-up table: its maker gives the recorder
// form, which offers only the 2D View on the desktop and the headset's
// views while VR mode runs, recording the wrapper's eye textures (through
// the lens warp) or its resolved eye framebuffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "app/document/FormMakers.h"
#include "app/document/RecorderFormRow.h"
#include "capture/forms/RecorderForm.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DropDownBox.h"
#include "vr/runtime/VRWrapper.h"

namespace {

// A running headset whose eye textures are 100 + eye and resolve
// framebuffers 200 + eye; no GL object is made, so nothing is recorded.
class EyesWrapper : public VRWrapperBase {
public:
    bool SetupContext() override { return true; }
    bool RenderFrame() override { return true; }
    void Shutdown() override {}
    void ResetSeatedPose() override {}
    unsigned GetEyeTexture(int index) const override { return 100u + unsigned(index); }
    unsigned GetEyeResolveFramebuffer(int index) const override { return 200u + unsigned(index); }
    std::pair<int, int> GetRenderSize() const override { return {40, 30}; }
};

class RecorderFormRow : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        savedRow_ = FindFormRow("RecorderForm");
        RegisterFormRow("RecorderForm", {});
        InstallRecorderForm();
    }
    void TearDown() override {
        form_.reset();
        ReleaseVRWrapper();
        SetRecorderVRHooks({});
        RegisterFormRow("RecorderForm", savedRow_);
        WidgetFixture::TearDown();
    }

    std::shared_ptr<RecorderForm> Make() {
        const FormRowHooks row = FindFormRow("RecorderForm");
        if (!row.make) return nullptr;
        form_ = std::dynamic_pointer_cast<RecorderForm>(row.make("RecorderForm", 130, 350, 400, 50));
        return form_;
    }

    // Drops the start the form posted without running it: the eye names
    // are no GL objects.
    static void DropStart() {
        RenderTaskQueue::PostOrReplace([] {}, "Recorder::StartRecording");
        RenderTaskQueue::RunAll();
    }

private:
    FormRowHooks savedRow_;
    std::shared_ptr<RecorderForm> form_;
};

TEST_F(RecorderFormRow, OnTheDesktopOnlyThe2DViewIsOffered) {
    const std::shared_ptr<RecorderForm> form = Make();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->dropDownViews->GetCount(), 1);
    EXPECT_EQ(form->dropDownViews->GetSelectedText(), "2D View");
}

TEST_F(RecorderFormRow, InVRModeTheHeadsetsViewsRecordItsEyes) {
    SetVRWrapper(std::make_shared<EyesWrapper>());
    const std::shared_ptr<RecorderForm> form = Make();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->dropDownViews->GetCount(), 4);
    const struct {
        const char* view;
        bool fisheye;
        std::vector<std::uint32_t> sources;
    } cases[] = {
        {"VR View", true, {100, 101}},
        {"VR View", false, {200, 201}},
        {"VR View (Right Only)", false, {201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view) + (c.fisheye ? " fisheye" : ""));
        form->SelectView(c.view);
        if (c.fisheye)
            form->checkFisheye->Check(false);
        else
            form->checkFisheye->Uncheck();
        form->OnRecord();
        EXPECT_EQ(form->CaptureList(), c.sources);
        EXPECT_EQ(form->CaptureSize(), std::make_pair(40, 30));
        DropStart();
    }
}

}  // namespace
