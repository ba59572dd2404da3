#pragma once
// The scene controller on the tiny phantom: the phantom's "Viewer" folder
// copied into the test's working folder, its reference data loaded, a plain
// control as the document, and the OpenGL worker's queue taken by the test
// so a posted structure load runs on the test thread, which holds the
// render context.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <memory>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/ElementManager.h"
#include "anatomy/reference/TumorStagesFile.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneHooks.h"
#include "anatomy/support/PhantomManifest.h"
#include "anatomy/support/TinyElementManager.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/widgets/ProgressIndicator.h"
#include "gui/support/FontTestSupport.h"
#include "gui/controls/TreeState.h"
#include "support/GLTestWindow.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace synktest {

// A child of the control by name, at any depth.
inline std::shared_ptr<Control> FindChild(const std::shared_ptr<Control>& root, const String& name) {
    for (const Control::ControlPtr& child : root->CopyChildren()) {
        if (child->name == name) return child;
        if (Control::ControlPtr found = FindChild(child, name)) return found;
    }
    return nullptr;
}

// The structures of a body area that get a mesh, as the generator wrote
// them: those of the area that the element table lists and that have points.
inline std::set<std::int32_t> MeshedStructures(std::int32_t area) {
    std::set<std::int32_t> uids;
    for (const auto& [key, structure] : phantom::Manifest().get_child("structures")) {
        (void)key;
        if (structure.get<std::int32_t>("area") == area && structure.get<bool>("in_catalogue") &&
            structure.get<std::int32_t>("points") > 0)
            uids.insert(structure.get<std::int32_t>("uid"));
    }
    return uids;
}

// Every one of them in the group, and nothing else.
inline void ExpectEveryMeshAttached(ElementGroup& group, std::int32_t area) {
    const std::set<std::int32_t> expected = MeshedStructures(area);
    ASSERT_FALSE(expected.empty());
    for (const std::int32_t uid : expected) EXPECT_TRUE(group.Contains(uid)) << uid;
    EXPECT_EQ(group.GetElementCount(), expected.size());
}

class DataSynkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        savedFont = DefaultFont;
        DefaultFont = std::shared_ptr<Font>(&fonttest::MonoFont(), [](Font*) {});
        phantom::MakeManagerOnTheTinyPhantom();
        std::filesystem::copy(std::filesystem::path(phantom::Dir) / "Viewer", scope.Path() / "Viewer",
                              std::filesystem::copy_options::recursive);
        LoadBodyAreaDefinitions();
        LoadTumorStages();
        CurrentSettings.Set(CurrentDrawSettings());
        CurrentBodyAreaNumber = 0;
        NoBodyArea = NoBodyAreaTexture = false;
        SetBodyAreaSeriesLoader({});
        Element::HideAll();
        document = std::make_shared<Control>("Document", 0, 0, 1280, 720);
        SetLockedDocument(document);
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
    }
    void TearDown() override {
        TheDataSynk.Set(nullptr);
        synk.reset();
        // The opened area's structures keep their meshes and their group
        // in the registry, which outlives the test; a later test loads its
        // own.
        ProgressIndicator unload;
        ElementManager::UnloadElements(unload);
        // A preset's transition runs on the shared settings until a frame
        // lands it; it ends here, and the settings start afresh as in SetUp.
        CurrentDrawSettings::Interpolate(std::numeric_limits<float>::max());
        CurrentSettings.Set(CurrentDrawSettings());
        SetLockedDocument(nullptr);
        SetCenterOnTargetHook({});
        NoBodyArea = NoBodyAreaTexture = false;
        CurrentBodyAreaNumber = 0;
        Element::HideAll();
        DefaultFont = savedFont;
    }

    // The next task of the OpenGL worker's queue, which must be the
    // structure load; run here.
    void RunStructureLoad() {
        NamedTask task = GLTaskQueue().Take();
        ASSERT_EQ(task.name, "DataSynk::LoadBodyArea");
        task.body();
    }
    // Whether nothing was posted: a sentinel comes back first.
    static bool NothingPosted() {
        PostGLTask("Sentinel", [] {});
        return GLTaskQueue().Take().name == "Sentinel";
    }

    testsupport::WorkingDirectoryScope scope;
    std::shared_ptr<Control> document;
    std::shared_ptr<DataSynk> synk;
    std::shared_ptr<Font> savedFont;
};

}  // namespace synktest
