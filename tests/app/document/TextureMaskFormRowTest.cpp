// The mask tool's row of the start-up table: its maker gives the mask
// form, the volume rows' "Mask" button reaches it, and its brush hears both
// pointer signals of the scene, a click painting once.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneMouseSteps.h"
#include "app/document/FormMakers.h"
#include "app/document/TextureMaskFormRow.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "gui/controls/TreeState.h"
#include "gui/support/WidgetFixture.h"
#include "tools/mask/TextureMaskForm.h"
#include "tools/pointer/ScenePointerTools.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/volumes/VolumeToolHooks.h"

namespace {

// The using-declaration gives ReplaceScene public access here, so the fixture can put a scene into
// the synk directly.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// The row table, the tool hooks, the pointer handlers and the current synk are shared by the whole
// process. The fixture therefore saves the row and the hooks, starts each test with them empty,
// and puts them back afterwards.
class TextureMaskFormRow : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        savedRow = FindFormRow("TextureMaskForm");
        savedHooks = GetVolumeToolHooks();
        // Without the hooks an earlier document's mask form left behind.
        SetVolumeToolHooks({});
        // An empty row makes sure that a maker found later was put there by InstallTextureMaskForm
        // in the test itself.
        RegisterFormRow("TextureMaskForm", {});
        ClearScenePointerHandlers();
        SetLockedDocument(root);
        synk = std::make_shared<SceneSynk>();
        area = BodyArea::Make();
        synk->ReplaceScene(area, std::make_shared<VolumeTexture>());
        TheDataSynk.Set(synk);
    }
    void TearDown() override {
        // A click leaves a sampling task in the queue. It runs here while the scene is still set,
        // before the next line takes it away, so that it cannot leak into a later test.
        RenderTaskQueue::RunAll();
        TheDataSynk.Set(nullptr);
        ClearScenePointerHandlers();
        SetVolumeToolHooks(savedHooks);
        RegisterFormRow("TextureMaskForm", savedRow);
        WidgetFixture::TearDown();
    }

    static std::shared_ptr<BasicVolumeTexture> VolumeWithMask() {
        auto volume = std::make_shared<BasicVolumeTexture>("");
        volume->name = "CT";
        volume->dimensions = {8, 8, 8};
        volume->spacing = glm::dvec3(1.0);
        // The mask is allocated and fetched by the same name, so the two strings must stay
        // identical.
        EXPECT_EQ(TextureManager::Instance().Allocate("Mask3D TextureMaskFormRow", 3), TextureResult::Done);
        volume->maskTexture = TextureManager::Instance().Get("Mask3D TextureMaskFormRow");
        // One byte for each voxel, 8 x 8 x 8 = 512, which must match the sizes and the single red
        // channel given to the upload below.
        const std::vector<std::uint8_t> shown(512, 255);
        EXPECT_EQ(volume->maskTexture->Upload3D(shown.data(), 4, 8, 8, 8, GL_UNSIGNED_BYTE, GL_RED, GL_R8),
                  TextureResult::Done);
        return volume;
    }
    // Counts queued tasks by name without running them, so a test can tell one brush stroke from
    // two.
    static std::size_t WaitingSamples() {
        const std::vector<String> names = RenderTaskQueue::WaitingNames();
        return std::size_t(std::count(names.begin(), names.end(), String(TextureMaskForm::PerformMaskTask)));
    }

    FormRowHooks savedRow;
    VolumeToolHooks savedHooks;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
};

TEST_F(TextureMaskFormRow, MakesTheToolThatTheMaskButtonOpensAndBothPointerSignalsReach) {
    // SetUp emptied the hooks, so the call has no form to reach and reports false.
    EXPECT_FALSE(CallSetMaskVolume(nullptr)) << "no tool yet";
    InstallTextureMaskForm();
    const FormRowHooks row = FindFormRow("TextureMaskForm");
    ASSERT_TRUE(row.make);
    const auto form = std::dynamic_pointer_cast<TextureMaskForm>(row.make("TextureMaskForm", 360, 600, 600, 100));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "TextureMaskForm");
    EXPECT_TRUE(form->IsHidden());

    const std::shared_ptr<BasicVolumeTexture> volume = VolumeWithMask();
    EXPECT_TRUE(CallSetMaskVolume(volume));
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(form->GetVolume(), volume);

    ConnectScenePointerTools(*synk);
    // The point goes from template to world with w = 1, so translation applies. The form has to
    // convert it back and cut the fractions: (3.9, 2.2, 1.5) reads as (3, 2, 1).
    const glm::dvec4 world = area->TemplateToWorld(glm::dvec4(3.9, 2.2, 1.5, 1.0));
    MouseEventArgs move;
    move.type = MouseEventType::Move;
    // A move updates the caption but must leave the event unconsumed, so other listeners still get
    // it, and must queue no sample.
    scenemouse::EmitPointerSignals(move, world);
    EXPECT_EQ(form->GetText(), "Mask for 'CT', Coords: (3, 2, 1)");
    EXPECT_FALSE(move.consumed);
    EXPECT_EQ(WaitingSamples(), 0u);
    MouseEventArgs click;
    click.type = MouseEventType::LeftRelease;
    // One call raises both pointer signals with the same event object. The first paints and sets
    // consumed; the second sees the flag and must not queue another sample, hence a count of 1
    // rather than 2.
    scenemouse::EmitPointerSignals(click, world);
    EXPECT_TRUE(click.consumed);
    EXPECT_EQ(WaitingSamples(), 1u) << "the second signal finds the click taken";
}

}  // namespace
