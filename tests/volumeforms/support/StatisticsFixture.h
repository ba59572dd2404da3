#pragma once
// The statistics form as the document makes it ("VolumeStatisticsForm",
// 50, 50, 512 x 512) in the program's slot, a child of the GUI root, over
// a message box of its own, with recording structure hooks. Records are
// produced as a producer would: appended under the form's lock, then the
// plot refreshed and the list rebuilt.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "gl/meshes/MeshTestSupport.h"
#include "gl/window/Keyboard.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/groups/ControlGroup.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Menu.h"
#include "platform/dialogs/FileDialogs.h"
#include "volume/elements/Element.h"
#include "volume/support/FiledElements.h"
#include "volumeforms/shared/StructureHooks.h"
#include "volumeforms/statistics/DoseVolumeHistogram.h"
#include "volumeforms/statistics/HistogramLink.h"
#include "volumeforms/statistics/StatisticsState.h"
#include "volumeforms/statistics/VolumeStatisticsForm.h"

namespace statisticstest {

// Parent uid the test structures are filed under.
constexpr std::int32_t TestParent = 5990000;

// The registry's structure of the uid with the name and colour; with a size,
// a closed box mesh of that size (its volume their product, in mm^3),
// without one no mesh.
inline Element* Structure(std::int32_t uid, const String& name, const Color& colour,
                          const glm::dvec3& size = glm::dvec3(0.0)) {
    Element* const structure = testsupport::FiledElement(uid, TestParent, colour, name);
    Element::DetachObject(structure);
    if (size.x > 0)
        Element::AttachObject(structure,
                              std::make_shared<ComplexObject>(meshtest::Box(glm::dvec3(0.0), size), false),
                              Element::KindReference);
    Element::SetVisible(structure, {.left = false, .right = false, .emit = false});
    return structure;
}

inline std::shared_ptr<DoseVolumeHistogram> Record(Element* structure, double maximumDose,
                                                   std::map<double, double> cumulative = {},
                                                   std::map<double, double> differential = {}) {
    auto record = std::make_shared<DoseVolumeHistogram>();
    record->structure = structure;
    record->maximumDose = maximumDose;
    record->cumulative = std::move(cumulative);
    record->differential = std::move(differential);
    return record;
}

class StatisticsFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        Keyboard::Init();
        StatisticsSelection = nullptr;
        HistogramMode = HistogramModes::Cumulative;
        savedBox_ = TheMessageBoxForm;
        TheMessageBoxForm = std::make_shared<MessageBoxForm>();
        form = std::make_shared<VolumeStatisticsForm>("VolumeStatisticsForm", 50, 50, 512, 512);
        TheStatisticsForm.Set(form);
        root->AddChild(form);
        form->Show(true);
        SetStructureHooks({[this](std::int32_t uid) { selected.push_back(uid); },
                           [this](Element* structure) {
                               menus.push_back(structure);
                               return std::shared_ptr<Menu>();
                           }});
    }
    void TearDown() override {
        SetStructureHooks({});
        platform::UseSystemFileDialogs();
        Keyboard::Init();
        Element::ClearHighlights(false);
        StatisticsSelection = nullptr;
        HistogramMode = HistogramModes::Cumulative;
        TheStatisticsForm.Set(nullptr);
        root->ClearChildren();
        form.reset();
        TheMessageBoxForm = savedBox_;
        WidgetFixture::TearDown();
    }

    void Produce(std::initializer_list<std::shared_ptr<DoseVolumeHistogram>> records) {
        {
            std::lock_guard hold(form->lock);
            for (const auto& record : records) form->histograms.push_back(record);
        }
        form->RefreshView();
        form->RebuildList();
    }

    std::vector<std::shared_ptr<HistogramLink>> Rows() const {
        std::vector<std::shared_ptr<HistogramLink>> rows;
        for (const std::shared_ptr<Control>& child : form->statisticGroup->CopyChildren())
            if (auto row = std::dynamic_pointer_cast<HistogramLink>(child)) rows.push_back(std::move(row));
        return rows;
    }
    std::vector<Element*> RowStructures() const {
        std::vector<Element*> structures;
        for (const auto& row : Rows()) structures.push_back(row->structure);
        return structures;
    }
    std::vector<Element*> RecordStructures() const {
        std::lock_guard hold(form->lock);
        std::vector<Element*> structures;
        for (const auto& record : form->histograms) structures.push_back(record->structure);
        return structures;
    }

    std::shared_ptr<VolumeStatisticsForm> form;
    std::vector<std::int32_t> selected;
    std::vector<Element*> menus;

private:
    std::shared_ptr<MessageBoxForm> savedBox_;
};

}  // namespace statisticstest
