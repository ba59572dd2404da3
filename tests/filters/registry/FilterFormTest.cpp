// The filter form: the rows it builds for a filter, Start and Cancel, the
// task reading the form when it runs, the progress form around the
// callback, and the volume row's "Go" opening it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "filters/registry/FilterForm.h"
#include "filters/support/FilterFixture.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/TextBox.h"
#include "volumeforms/volumes/VolumeTextureInfo.h"

namespace {

// A filter of the tests that records the maps it receives and whether the
// progress form was attached to the document while it ran.
class RecordingFilter : public FilterInterface {
public:
    RecordingFilter(const char* filterName, std::vector<FilterParameter> list) : FilterInterface(filterName) {
        parameters = std::move(list);
        callback = [this](ParameterMap map) {
            maps.push_back(std::move(map));
            progressShown.push_back(onRun ? onRun() : false);
        };
        Register(name, this);
    }
    std::vector<ParameterMap> maps;
    std::vector<bool> progressShown;
    std::function<bool()> onRun;
};

std::shared_ptr<Control> FindNamed(const std::shared_ptr<Control>& control, const String& wanted) {
    if (!control) return nullptr;
    if (control->name == wanted) return control;
    for (const auto& child : control->CopyChildren())
        if (auto found = FindNamed(child, wanted)) return found;
    return nullptr;
}

class FilterFormTest : public filtertest::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        form = std::make_shared<FilterForm>("FilterName", 400, 400, 100, 100);
        doc->AddChild(form);
        TextFilter().maps.clear();
        TextFilter().progressShown.clear();
        OtherFilter().maps.clear();
    }
    void TearDown() override {
        Drain();
        doc->RemoveChild(form);
        FilterFixture::TearDown();
    }
    static RecordingFilter& TextFilter() {
        static RecordingFilter filter("~form text", {{"Input", "the input", FilterParameter::Volume, "", {}},
                                                     {"Amount", "how much", FilterParameter::Text, "0.5", {}},
                                                     {"Odd", "no widget", 12, "1", {}}});
        return filter;
    }
    static RecordingFilter& OtherFilter() {
        static RecordingFilter filter("~form other", {{"Input", "", FilterParameter::Volume, "", {}},
                                                      {"Flag", "", FilterParameter::CheckBox, "1", {}}});
        return filter;
    }
    std::shared_ptr<TextBox> AmountBox() {
        return std::dynamic_pointer_cast<TextBox>(FindNamed(form, "~form text1.Value"));
    }
    std::shared_ptr<FilterForm> form;
};

TEST_F(FilterFormTest, BuildsOneLabelledRowPerParameterAndShows) {
    AddScan("MR");
    AddScan("CT");
    form->SetFilter("~form text", "CT");
    EXPECT_FALSE(form->hidden);
    EXPECT_EQ(form->GetFilter(), &TextFilter());
    EXPECT_EQ(form->GetText(), "Enter Filter Configuration");
    const auto label = std::dynamic_pointer_cast<Label>(FindNamed(form, "~form text0.Name"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "Input");
    const auto input = std::dynamic_pointer_cast<DropDownBox>(FindNamed(form, "~form text0.Value"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetSelectedText(), "2) CT");
    EXPECT_EQ(input->GetCount(), 2);
    ASSERT_NE(AmountBox(), nullptr);
    EXPECT_EQ(AmountBox()->GetText(), "0.5");
    // An unknown type code: its label, no widget.
    EXPECT_NE(FindNamed(form, "~form text2.Name"), nullptr);
    EXPECT_EQ(FindNamed(form, "~form text2.Value"), nullptr);
    EXPECT_NE(FindNamed(form, "ButtonStart"), nullptr);
    EXPECT_NE(FindNamed(form, "ButtonCancel"), nullptr);
}

TEST_F(FilterFormTest, StartPostsTheTaskThatRunsTheFilterWithTheWidgetsValues) {
    AddScan("CT");
    form->SetFilter("~form text", "CT");
    AmountBox()->SetText("2.5");
    Drain();
    form->startButton->PerformClick();
    EXPECT_TRUE(form->hidden);
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), "Filter::ProcessFilterForm::OnStart"), waiting.end());
    EXPECT_TRUE(TextFilter().maps.empty());
    Drain();
    ASSERT_EQ(TextFilter().maps.size(), 1u);
    EXPECT_EQ(TextFilter().maps[0], (ParameterMap{{"Amount", "2.5"}, {"Input", "CT"}}));
}

TEST_F(FilterFormTest, TaskRunsTheFilterTheFormHoldsWhenItRuns) {
    AddScan("CT");
    form->SetFilter("~form text", "CT");
    Drain();
    form->startButton->PerformClick();
    form->SetFilter("~form other", "CT");
    Drain();
    EXPECT_TRUE(TextFilter().maps.empty());
    ASSERT_EQ(OtherFilter().maps.size(), 1u);
    EXPECT_EQ(OtherFilter().maps[0], (ParameterMap{{"Flag", "1"}, {"Input", "CT"}}));
}

TEST_F(FilterFormTest, CancelHidesAndKeepsTheWidgets) {
    form->SetFilter("~form text", "CT");
    const auto box = AmountBox();
    box->SetText("7");
    form->cancelButton->PerformClick();
    Drain();
    EXPECT_TRUE(form->hidden);
    EXPECT_TRUE(TextFilter().maps.empty());
    EXPECT_EQ(AmountBox(), box);
    EXPECT_EQ(TextFilter().parameters[1].widget, box);
    EXPECT_EQ(box->GetText(), "7");
}

TEST_F(FilterFormTest, UnknownFilterLeavesTheFormHiddenAndEmptyAndStartPostsNothing) {
    form->SetFilter("~form text", "CT");
    form->SetFilter("~no such filter", "CT");
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(form->GetFilter(), nullptr);
    EXPECT_TRUE(form->CopyChildren().empty());
    Drain();
    form->OnStart();
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

TEST_F(FilterFormTest, ProgressFormIsAttachedOnlyDuringTheCallback) {
    AddScan("CT");
    const auto progressAttached = [this] { return FindNamed(doc, "FilterTaskProgressBarForm") != nullptr; };
    TextFilter().onRun = progressAttached;
    form->SetFilter("~form text", "CT");
    Drain();
    form->startButton->PerformClick();
    EXPECT_FALSE(progressAttached());
    Drain();
    TextFilter().onRun = nullptr;
    ASSERT_EQ(TextFilter().progressShown, std::vector<bool>{true});
    EXPECT_FALSE(progressAttached());
}

TEST_F(FilterFormTest, VolumeRowsGoOpensTheFormWithTheRowsVolumeChosen) {
    SetVolumeToolHooks({{}, [] { return FilterInterface::GetFilterNames(); },
                        [this](const String& filter, const String& volume) { form->SetFilter(filter, volume); }});
    AddScan("MR");
    const auto ct = AddScan("CT");
    const auto row = ScanVolumeTextureInfo::Create("ScanVolumeTextureInfo", 0, 0, 0, 0, ct);
    row->dropDownFilters->SelectValue("Copy", false);
    row->buttonDoFilter->PerformClick();
    EXPECT_FALSE(form->hidden);
    EXPECT_EQ(form->GetFilter(), FilterInterface::Find("Copy"));
    const auto input = std::dynamic_pointer_cast<DropDownBox>(FindNamed(form, "Copy0.Value"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetSelectedText(), "2) CT");
}

}  // namespace
