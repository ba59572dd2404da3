#pragma once
// Body areas for the scene tests: definition tables written as the data
// file is and loaded through the loader, and a fixture that starts every
// test from default draw settings, the origin as click position and no
// scene mouse event, in the test window's render context.
#include <gtest/gtest.h>

#include <Poco/BinaryWriter.h>

#include <cstdint>
#include <set>
#include <vector>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/SceneMouseEvent.h"
#include "anatomy/support/ReferenceFiles.h"
#include "foundation/codec/EncryptedRecords.h"
#include "gl/view/LiveDrawSettings.h"
#include "support/GLTestWindow.h"
#include "support/WorkingDirectoryScope.h"

namespace bodyareatest {

struct Definition {
    std::int32_t number;
    std::int32_t firstSlice;
    std::int32_t lastSlice;
    double sliceThickness;
    std::array<double, 3> extent;
    std::set<std::int32_t> scanSlices;
};

// Writes "BodyAreas.ykd" below the scope's working directory with these
// definitions and loads it as the process's table.
inline void LoadDefinitions(const testsupport::WorkingDirectoryScope& scope, const std::vector<Definition>& table) {
    referencefiles::WriteRecords(scope, "BodyAreas.ykd", {BodyAreasPassPhrase(), BodyAreasSalt()},
                                 [&](Poco::BinaryWriter& out) {
                                     WriteInt32(out, std::uint32_t(table.size()));
                                     for (const Definition& d : table) {
                                         WriteInt32(out, d.number);
                                         WriteInt32(out, std::int32_t(0));
                                         WriteString(out, "Area");
                                         WriteString(out, "");
                                         WriteInt32(out, std::int32_t(0));
                                         WriteInt32(out, std::int32_t(0));
                                         WriteInt32(out, d.firstSlice);
                                         WriteInt32(out, d.lastSlice);
                                         WriteInt64(out, d.sliceThickness);
                                         for (double e : d.extent) WriteInt64(out, e);
                                         for (int i = 0; i < 3; ++i) WriteInt32(out, std::int32_t(0));
                                         WriteInt32(out, std::uint32_t(d.scanSlices.size()));
                                         for (std::int32_t s : d.scanSlices) WriteInt32(out, s);
                                     }
                                 });
    LoadBodyAreaDefinitions();
    ASSERT_EQ(BodyAreaDefinitionCount(), table.size());
}

class BodyAreaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        CurrentSettings.Set(CurrentDrawSettings());
        SetLastSceneMouseEvent(MouseEventArgs());
        BodyArea::SetHoverPosition(glm::dvec4(0.0, 0.0, 0.0, 1.0));
        area = BodyArea::Make();
        area->ResetClickPosition();
    }
    void TearDown() override {
        area.reset();
        CurrentSettings.Set(CurrentDrawSettings());
        SetLastSceneMouseEvent(MouseEventArgs());
    }

    // A body area set up from a one-definition table.
    void SetUpFrom(const Definition& definition) {
        LoadDefinitions(scope, {definition});
        area->SetupFromDefinition(definition.number);
    }

    static void SetSetting(bool CurrentDrawSettings::*field, bool on) {
        CurrentSettings.Update([&](CurrentDrawSettings& settings) { settings.*field = on; });
    }

    testsupport::WorkingDirectoryScope scope;
    BodyArea::Pointer area;
};

}  // namespace bodyareatest
