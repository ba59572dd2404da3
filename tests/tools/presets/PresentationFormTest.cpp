// The presentation settings form on the tiny phantom's body area 1 with its
// scan and structures: creating, deleting, stepping and recalling presets,
// their function keys, the save requests, and review-list imports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/DataSynkFixture.h"
#include "foundation/paths/NativePath.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/CurrentDrawSettings.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/Keyboard.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/TextBox.h"
#include "platform/input/VirtualKeys.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"
#include "tools/deform/DisplacementForm.h"
#include "tools/presets/PresentationForm.h"
#include "volume/elements/Element.h"
#include "volume/presentation/PresentationSettingsList.h"
#include "volumeforms/shared/ToolFormSlots.h"

namespace {

using platform::VK_F1;

// Returns a copy, so the access to the list ends with this function and the form can take the list
// again in the next call.
std::vector<String> Titles() {
    const PresentationSettingsAccess list;
    std::vector<String> titles;
    for (const PresentationSetting& preset : *list) titles.push_back(preset.Title);
    return titles;
}

std::vector<int> Hotkeys() {
    const PresentationSettingsAccess list;
    std::vector<int> keys;
    for (const PresentationSetting& preset : *list) keys.push_back(preset.Hotkey);
    return keys;
}

// Counts the tasks of this name that are posted but not yet run. The tests use it to tell a post
// that joins a waiting one (count stays 1) from posts that add up.
std::size_t Waiting(const char* name) {
    const std::vector<String> names = RenderTaskQueue::WaitingNames();
    return std::size_t(std::count(names.begin(), names.end(), String(name)));
}

// Presets whose titles are given, each with a distinct 3D scan opacity.
void FillList(const std::vector<String>& titles) {
    const PresentationSettingsAccess list;
    list->clear();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        PresentationSetting preset;
        preset.Title = titles[i];
        // The opacity tells which preset was applied: the first has 0.1, the second 0.2.
        preset.Settings.Opacity3DScan = 0.1f * float(i + 1);
        list->push_back(preset);
    }
}

}  // namespace

namespace presettest {

// Each test starts with an empty list, body area 1 loaded, a drained task queue and a hidden form.
// The list, the queue and several settings are process-wide, so both SetUp and TearDown reset
// them.
class PresentationFormTest : public synktest::DataSynkFixture {
protected:
    void SetUp() override {
        DataSynkFixture::SetUp();
        // The save tests read the presets file back, so files must really be written here.
        NoSaveFiles = false;
        DataSynk::PresetSavingEnabled = true;
        TransitionSeconds = 5.0f;
        Keyboard::Init();
        FillList({});
        synk->LoadBodyArea(1, 0, -1);
        RunStructureLoad();
        // Drains what the load has posted, so that the counts in the tests hold only the form's
        // own tasks.
        RenderTaskQueue::RunAll();
        CurrentBodyAreaNumber = 1;
        form = std::make_shared<PresentationForm>("PresentationForm", 130, 0, 400, 100);
        document->AddChild(form);
    }
    void TearDown() override {
        // The document and the fixture each hold the form, so both have to let go of it before it
        // is destroyed.
        document->ClearChildren();
        form.reset();
        TheDisplacementForm.Set(nullptr);
        RenderTaskQueue::RunAll();
        FillList({});
        // A review-list import turns saving off and shortens the transition; both are static and
        // would carry over into the next test.
        DataSynk::PresetSavingEnabled = true;
        TransitionSeconds = 5.0f;
        Keyboard::Init();
        BodyArea::SetPresentationFormShown(false);
        DataSynkFixture::TearDown();
    }

    void Create(int times) {
        for (int i = 0; i < times; ++i) form->CreatePreset();
    }
    // Writes a presets document of these titles and loads it as the scene
    // does for a new set, the load's render task run.
    void Reload(const std::vector<String>& titles) {
        // The titles go through the live list only to get them written to the file. The old list
        // is then put back, so that it is the load, not FillList, that replaces it under the form.
        const PresentationSettingsList saved = SavedList();
        FillList(titles);
        const String path = WorkingDirectory + "\\Reloaded.xml";
        ASSERT_TRUE(synk->WritePresetsFile(path));
        RestoreList(saved);
        ASSERT_TRUE(synk->LoadPresets(path));
        // The form re-shows its preset in the task that the load posts, so without this drain its
        // title and settings would still be the old ones.
        RenderTaskQueue::RunAll();
    }
    using PresentationSettingsList = std::vector<PresentationSetting>;
    static PresentationSettingsList SavedList() {
        const PresentationSettingsAccess list;
        return *list;
    }
    static void RestoreList(const PresentationSettingsList& saved) {
        const PresentationSettingsAccess list;
        *list = saved;
    }
    // A review list in the working folder.
    String WriteReviewList(const std::string& name, const std::string& text) const {
        // Binary mode keeps the line ends as given, which the Windows line-end case depends on.
        // The unnamed stream closes at the end of the statement, so the file is complete when its
        // path is returned.
        std::ofstream(scope.Path() / name, std::ios::binary | std::ios::trunc) << text;
        return WorkingDirectory + "\\" + name;
    }
    // A structure of body area 1 that has a mesh.
    static Element* SomeStructure(std::size_t which) {
        const std::set<std::int32_t> uids = synktest::MeshedStructures(1);
        auto it = uids.begin();
        // The set is ordered, so 0 gives the lowest uid. A number past the end is held to the last
        // one, so with a single structure 0 and 1 give the same; callers that need two must check.
        std::advance(it, std::min(which, uids.size() - 1));
        return Element::Find(*it);
    }

    std::shared_ptr<PresentationForm> form;
};

// --- The controls ---

TEST_F(PresentationFormTest, HoldsItsNineControlsTheKeyItemsAndStartsHiddenWithThePlainTitle) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->GetText(), "Presentation");
    EXPECT_EQ(form->buttonCreate->GetText(), "Create");
    EXPECT_EQ(form->buttonDelete->GetText(), "Remove");
    EXPECT_EQ(form->buttonPrevious->GetText(), "Previous");
    EXPECT_EQ(form->buttonNext->GetText(), "Next");
    EXPECT_EQ(form->labelCurrentPreset->GetText(), "Configure Current Preset:");
    EXPECT_EQ(form->labelHotkey->GetText(), "Hotkey: ");
    EXPECT_EQ(form->labelTitle->GetText(), "Title: ");
    // "No Hotkey" with the value 0, then F1 to F12.
    ASSERT_EQ(form->dropHotkey->GetCount(), 13);
    form->dropHotkey->SelectFirst(false);
    EXPECT_EQ(form->dropHotkey->GetSelectedText(), "No Hotkey");
    EXPECT_EQ(form->dropHotkey->GetSelectedValue(), "0");
    // The values are virtual key codes: F1 is 112, so 123 is F12.
    form->dropHotkey->SelectValue("123", false);
    EXPECT_EQ(form->dropHotkey->GetSelectedText(), "Hotkey F12");
    // Laid out in rows: create and delete side by side above the key row,
    // previous and next at the bottom.
    EXPECT_EQ(form->buttonCreate->GetTop(), form->buttonDelete->GetTop());
    EXPECT_LT(form->buttonCreate->GetLeft(), form->buttonDelete->GetLeft());
    EXPECT_LT(form->dropHotkey->GetTop(), form->textTitle->GetTop());
    EXPECT_LT(form->textTitle->GetTop(), form->buttonPrevious->GetTop());
    EXPECT_EQ(form->buttonPrevious->GetTop(), form->buttonNext->GetTop());

    form->Show(false);
    EXPECT_TRUE(BodyArea::IsPresentationFormShown());
    form->Hide();
    EXPECT_FALSE(BodyArea::IsPresentationFormShown());
}

// --- Create ---

TEST_F(PresentationFormTest, CreatedPresetsAreNumberedAndTakeF1OnwardsTheThirteenthNone) {
    // One more than there are function keys, so the last preset has to go without.
    Create(13);
    const std::vector<String> titles = Titles();
    const std::vector<int> keys = Hotkeys();
    ASSERT_EQ(titles.size(), 13u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(titles[std::size_t(i)], "Setting " + std::to_string(i + 1));
        EXPECT_EQ(keys[std::size_t(i)], VK_F1 + i);
    }
    EXPECT_EQ(titles[12], "Setting 13");
    EXPECT_EQ(keys[12], 0);
    EXPECT_EQ(form->CurrentIndex.load(), 12u);
    // The thirteenth create finds no key left and does not move the counter on.
    EXPECT_EQ(form->NextHotkeyNumber.load(), 12u);
    EXPECT_EQ(form->GetText(), "Presentation: Setting 13");
    EXPECT_EQ(form->textTitle->GetText(), "Setting 13");
    EXPECT_EQ(form->dropHotkey->GetSelectedText(), "No Hotkey");
}

TEST_F(PresentationFormTest, AKeyTakenOffTheSecondIsNotHandedOutAgainTheFourthGetsF4) {
    Create(3);
    form->CurrentIndex = 1;
    // The value 0 is the "No Hotkey" item.
    form->OnHotkeyChanged("0");
    EXPECT_EQ(Hotkeys(), (std::vector<int>{VK_F1, 0, VK_F1 + 2}));
    form->CreatePreset();
    // Keys come from a counter and not from a search for a gap: three creates have brought it to
    // 3, so the next key is VK_F1 + 3 although F2 is free.
    EXPECT_EQ(Hotkeys().back(), VK_F1 + 3);
}

TEST_F(PresentationFormTest, AfterDeletingAllTheNextGetsF1AndAReloadKeepsTheCounter) {
    Create(3);
    for (int i = 0; i < 3; ++i) form->DeletePreset();
    EXPECT_TRUE(Titles().empty());
    // Deleting the last remaining preset is what sets the counter back to 0.
    EXPECT_EQ(form->NextHotkeyNumber.load(), 0u);
    form->CreatePreset();
    EXPECT_EQ(Hotkeys(), std::vector<int>{VK_F1});

    // With the create above this makes three since the counter was reset.
    Create(2);
    // The reloaded list holds F1 alone; the counter stays at 3.
    Reload({"Loaded"});
    {
        // The braces end the access before CreatePreset needs the list itself.
        const PresentationSettingsAccess list;
        ASSERT_EQ(list->size(), 1u);
        (*list)[0].Hotkey = VK_F1;
    }
    form->CreatePreset();
    // F2 and F3 are free in the loaded list, but the counter still stands at 3 and gives F4.
    EXPECT_EQ(Hotkeys().back(), VK_F1 + 3);
}

TEST_F(PresentationFormTest, WithoutAVolumeSetNothingIsCreated) {
    TheDataSynk.Set(nullptr);
    form->CreatePreset();
    EXPECT_TRUE(Titles().empty());
    EXPECT_EQ(Waiting(PresentationForm::SaveAfterCreate), 0u);
    // Put back so that the teardown finds the controller that SetUp left in place.
    TheDataSynk.Set(synk);
}

// --- Delete ---

struct DeleteCase {
    std::string name;
    int count;
    std::uint64_t current;
    std::vector<std::string> left;
    std::uint64_t currentAfter;
    std::string formTitle;
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class PresentationFormDelete : public PresentationFormTest, public ::testing::WithParamInterface<DeleteCase> {};

// The index steps back by one: 2 becomes 1, and 4 becomes 3. From 0 it goes to the end of the
// shortened list, so with five presets it becomes 3. When the only preset goes, 0 - 1 wraps to the
// largest 64-bit value, which lies outside the list and gives the plain form title.
TEST_P(PresentationFormDelete, MakesThePresetBeforeCurrentOrTheLastAfterTheFirst) {
    const DeleteCase& c = GetParam();
    Create(c.count);
    // Creating leaves the last preset current, so the index is set by hand for each case.
    form->CurrentIndex = c.current;
    form->DeletePreset();
    std::vector<String> expected(c.left.begin(), c.left.end());
    EXPECT_EQ(Titles(), expected);
    EXPECT_EQ(form->CurrentIndex.load(), c.currentAfter);
    EXPECT_EQ(form->GetText(), c.formTitle);
    EXPECT_EQ(Waiting(PresentationForm::SaveAfterDelete), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresentationFormDelete,
    ::testing::Values(
        DeleteCase{"ThirdOfFive", 5, 2, {"Setting 1", "Setting 2", "Setting 4", "Setting 5"}, 1,
                   "Presentation: Setting 2"},
        DeleteCase{"FirstOfFive", 5, 0, {"Setting 2", "Setting 3", "Setting 4", "Setting 5"}, 3,
                   "Presentation: Setting 5"},
        DeleteCase{"LastOfFive", 5, 4, {"Setting 1", "Setting 2", "Setting 3", "Setting 4"}, 3,
                   "Presentation: Setting 4"},
        DeleteCase{"TheOnlyOne", 1, 0, {}, std::uint64_t(0) - 1, "Presentation"}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

TEST_F(PresentationFormTest, AnIndexOutsideAReloadedShorterListErasesNothingAndMovesToTheLast) {
    Create(5);
    form->CurrentIndex = 4;
    Reload({"Kept A", "Kept B"});
    EXPECT_EQ(form->GetText(), "Presentation") << "the reload re-shows an index outside the list";
    // Index 4 is outside a list of two, so nothing is erased and the index moves to 1, the last. A
    // second delete would then erase "Kept B".
    form->DeletePreset();
    EXPECT_EQ(Titles(), (std::vector<String>{"Kept A", "Kept B"}));
    EXPECT_EQ(form->CurrentIndex.load(), 1u);
    EXPECT_EQ(form->GetText(), "Presentation: Kept B");
}

TEST_F(PresentationFormTest, AReloadAppliesThePresetAtTheUnchangedIndex) {
    Create(1);
    // Just outside the list of one. The reload brings two presets, so the same index now names
    // "Far", whose opacity is 0.2.
    form->CurrentIndex = 1;
    Reload({"Near", "Far"});
    EXPECT_EQ(form->GetText(), "Presentation: Far");
    // A time step far longer than the 5-second transition, so the blend is finished and the target
    // can be compared.
    CurrentDrawSettings::Interpolate(1e9f);
    EXPECT_FLOAT_EQ(CurrentSettings.Copy().Opacity3DScan, 0.2f);
}

// --- Previous, next and the enabled controls ---

TEST_F(PresentationFormTest, PreviousAndNextWrapAroundAndDoNothingOnAnEmptyList) {
    form->NextPreset();
    form->PreviousPreset();
    EXPECT_EQ(form->CurrentIndex.load(), 0u);
    EXPECT_EQ(form->GetText(), "Presentation");

    Create(3);
    ASSERT_EQ(form->CurrentIndex.load(), 2u);
    // The methods wrap although the buttons are disabled at the ends: from 2 next goes to 0,
    // previous goes back to 2, then on to 1.
    form->NextPreset();
    EXPECT_EQ(form->CurrentIndex.load(), 0u);
    EXPECT_EQ(form->GetText(), "Presentation: Setting 1");
    form->PreviousPreset();
    EXPECT_EQ(form->CurrentIndex.load(), 2u);
    form->PreviousPreset();
    EXPECT_EQ(form->CurrentIndex.load(), 1u);
    EXPECT_EQ(form->textTitle->GetText(), "Setting 2");
    EXPECT_EQ(form->dropHotkey->GetSelectedText(), "Hotkey F2");
}

// The flag deleteKeyTitle stands for three controls that go together: the delete button, the key
// box and the title box. They need a current preset inside the list.
struct EnableCase {
    std::string name;
    int count;
    std::uint64_t current;
    bool deleteKeyTitle, previous, next;
};
void PrintTo(const EnableCase& c, std::ostream* os) { *os << c.name; }

class PresentationFormEnable : public PresentationFormTest, public ::testing::WithParamInterface<EnableCase> {};

// Previous is off only at index 0 and next only at the last index, or when the list is empty.
// Index 7 of 3 is neither end, so both stay on and offer a way back into the list, while the
// controls that edit a preset are off.
TEST_P(PresentationFormEnable, TheButtonsFollowTheListAndTheIndex) {
    const EnableCase& c = GetParam();
    Create(c.count);
    form->CurrentIndex = c.current;
    // The enabled states are worked out here, so it has to run after the index is changed by hand.
    form->OnUpdate();
    EXPECT_EQ(!form->buttonDelete->disabled, c.deleteKeyTitle);
    EXPECT_EQ(!form->dropHotkey->disabled, c.deleteKeyTitle);
    EXPECT_EQ(!form->textTitle->disabled, c.deleteKeyTitle);
    EXPECT_EQ(!form->buttonPrevious->disabled, c.previous);
    EXPECT_EQ(!form->buttonNext->disabled, c.next);
    EXPECT_FALSE(form->buttonCreate->disabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, PresentationFormEnable,
                         ::testing::Values(EnableCase{"Empty", 0, 0, false, false, false},
                                           EnableCase{"First", 3, 0, true, false, true},
                                           EnableCase{"Middle", 3, 1, true, true, true},
                                           EnableCase{"Last", 3, 2, true, true, false},
                                           EnableCase{"Outside", 3, 7, false, true, true}),
                         [](const ::testing::TestParamInfo<EnableCase>& info) { return info.param.name; });

// --- Function keys ---

TEST_F(PresentationFormTest, AKeyChosenForOnePresetLeavesTheOneThatHeldIt) {
    Create(2);
    form->CurrentIndex = 0;
    // The first preset takes F2 from the second, which is left with none. The keys are not
    // swapped: F1 is now held by neither.
    form->OnHotkeyChanged(String(VK_F1 + 1));
    EXPECT_EQ(Hotkeys(), (std::vector<int>{VK_F1 + 1, 0}));
    EXPECT_EQ(form->dropHotkey->GetSelectedText(), "Hotkey F2");
    form->OnHotkeyChanged("not a number");
    EXPECT_EQ(Hotkeys(), (std::vector<int>{VK_F1 + 1, 0}));
}

TEST_F(PresentationFormTest, KeyChangesEachPostASaveWhileDeletesLeaveOneWaiting) {
    Create(3);
    // Clears away the saves that the creates posted.
    RenderTaskQueue::RunAll();
    // Two key changes leave two tasks, whereas the second delete below finds the first one's save
    // still waiting and adds none.
    form->OnHotkeyChanged(String(VK_F1 + 5));
    form->OnHotkeyChanged(String(VK_F1 + 6));
    EXPECT_EQ(Waiting(PresentationForm::SaveAfterHotkeyChange), 2u);
    form->DeletePreset();
    form->DeletePreset();
    EXPECT_EQ(Waiting(PresentationForm::SaveAfterDelete), 1u);
}

TEST_F(PresentationFormTest, F3ThroughTheHotKeyManagerAppliesItsPresetAndAsksTheDeformToolForAPass) {
    const auto deform = std::make_shared<DisplacementForm>("DisplacementForm", 400, 100, 400, 100);
    document->AddChild(deform);
    TheDisplacementForm.Set(deform);
    // The pass checked at the end needs a deform volume to work on.
    deform->EnsureDeformVolume();
    ASSERT_TRUE(deform->GetDeformVolume());
    for (int i = 0; i < 3; ++i) {
        // CreatePreset stores the live settings, so these give three presets with opacities 0.25,
        // 0.5 and 0.75, and only the third shows the coordinates.
        CurrentSettings.Update([i](CurrentDrawSettings& s) {
            s.Opacity3DScan = 0.25f * float(i + 1);
            s.ShowCoordinates = i == 2;
        });
        form->CreatePreset();
    }
    // Back to the defaults, so that the values found later can only come from the recalled preset.
    CurrentSettings.Set(CurrentDrawSettings());
    form->CurrentIndex = 0;
    // Empties the queue, so the one deform pass counted below was asked for by the key.
    RenderTaskQueue::RunAll();

    Keyboard::KeyState[std::size_t(VK_F1 + 2)] = 0x80;
    // Goes through the handler that CreatePreset registered for F3, not through a direct call of
    // the form.
    HotkeyManager::Instance()->OnKeyDown(VK_F1 + 2);
    EXPECT_EQ(form->CurrentIndex.load(), 2u);
    EXPECT_EQ(form->GetText(), "Presentation: Setting 3");
    EXPECT_TRUE(CurrentSettings.Copy().ShowCoordinates) << "switched fields take the preset's at once";
    CurrentDrawSettings::Interpolate(1e9f);
    EXPECT_FLOAT_EQ(CurrentSettings.Copy().Opacity3DScan, 0.75f) << "the blend lands on the preset";
    EXPECT_EQ(Waiting("DisplacementForm::PerformDeform"), 1u);
    document->RemoveChild(deform);
}

TEST_F(PresentationFormTest, AKeyOfADeletedPresetFindsNothing) {
    Create(2);
    form->CurrentIndex = 1;
    form->DeletePreset();
    form->CurrentIndex = 0;
    HotkeyManager::HotkeyInfo key{VK_F1 + 1};
    // Called directly, as if the key's handler were still registered. The form looks for the key
    // in the list, finds no preset that holds it and leaves the index alone.
    form->OnHotkey(key, 1);
    EXPECT_EQ(form->CurrentIndex.load(), 0u);
}

// --- Saves ---

TEST_F(PresentationFormTest, ACreatedPresetReachesThePresetsFileAtTheNextDrain) {
    form->CreatePreset();
    // The create only posts the save; the file is written when the queue is drained.
    EXPECT_EQ(Waiting(PresentationForm::SaveAfterCreate), 1u);
    RenderTaskQueue::RunAll();
    const String path = synk->DocumentPath("Presets.");
    ASSERT_FALSE(path.empty());
    const testsupport::ToolRun run = testsupport::RunPythonTool("xml_outline.py", "'" + ToNativePath(path) + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nRoot Count=1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  PresentationSetting Version=1 Title=Setting 1 Hotkey=112\n"), std::string::npos)
        << run.output;
}

TEST_F(PresentationFormTest, TitleEditsPostOneSaveAndKeepTheFormTitle) {
    form->CreatePreset();
    RenderTaskQueue::RunAll();
    form->OnTitleChanged("A");
    form->OnTitleChanged("Ab");
    // Title edits post under the same name as a create, and the second finds the first still
    // waiting. One save is enough, as it writes the list as it stands when it runs, with the title
    // "Ab".
    EXPECT_EQ(Waiting(PresentationForm::SaveAfterCreate), 1u);
    EXPECT_EQ(Titles(), std::vector<String>{"Ab"});
    // An edit changes the preset but not the form's title bar.
    EXPECT_EQ(form->GetText(), "Presentation: Setting 1");
    RenderTaskQueue::RunAll();
    const testsupport::ToolRun run =
        testsupport::RunPythonTool("xml_outline.py", "'" + ToNativePath(synk->DocumentPath("Presets.")) + "'");
    EXPECT_NE(run.output.find("Title=Ab Hotkey=112"), std::string::npos) << run.output;

    // Outside the list there is no preset to rename, so the edit changes nothing and posts no
    // save.
    form->CurrentIndex = 5;
    form->OnTitleChanged("Lost");
    EXPECT_EQ(Titles(), std::vector<String>{"Ab"});
    EXPECT_EQ(Waiting(PresentationForm::SaveAfterCreate), 0u);
}

// --- Review lists ---

// Lines are written with these markers replaced: {uid} a structure of body
// area 1, {other} a second one, {name}/{othername} their names.
struct ReviewCase {
    std::string name;
    // Presets created before the drop. One line is added to them, several lines take their place.
    int existing;
    std::string text;
    std::vector<std::string> titles;
    std::string counts;  // the read line's "(n of m lines made presets)"
};
void PrintTo(const ReviewCase& c, std::ostream* os) { *os << c.name; }

class PresentationFormReview : public PresentationFormTest, public ::testing::WithParamInterface<ReviewCase> {
protected:
    // Replaces each mark wherever it occurs, searching again from the start each time, so a value
    // must not contain its own mark or the search would not end. The closing brace keeps {other}
    // from matching inside {othername}.
    static std::string Fill(std::string text, Element* one, Element* two) {
        const std::pair<std::string, std::string> marks[] = {{"{uid}", std::to_string(one->GetUid())},
                                                             {"{other}", std::to_string(two->GetUid())},
                                                             {"{name}", one->GetName()},
                                                             {"{othername}", two->GetName()}};
        for (const auto& [mark, value] : marks)
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
                text.replace(at, mark.size(), value);
        return text;
    }
};

TEST_P(PresentationFormReview, TurnsTheLinesOfTheLoadedBodyAreaIntoPresets) {
    const ReviewCase& c = GetParam();
    Element* one = SomeStructure(0);
    Element* two = SomeStructure(1);
    // SomeStructure gives the same element twice when there is only one, and then the cases with
    // two structures would prove nothing.
    ASSERT_TRUE(one && two && one != two);
    Create(c.existing);
    // The name has .QA in the middle, which is enough for the form to read it as a review list.
    const String list = WriteReviewList("cases.QA.txt", Fill(c.text, one, two));
    testsupport::LogCapture log;
    form->OnFilesDropped({list});
    EXPECT_TRUE(log.HasMessage("Review list read: " + list + " " + c.counts)) << testing::PrintToString(log.Messages());
    std::vector<String> expected;
    for (const std::string& title : c.titles) expected.push_back(Fill(title, one, two));
    EXPECT_EQ(Titles(), expected);
    // An import goes to the first preset, even where its one line was added behind two existing
    // ones.
    EXPECT_EQ(form->CurrentIndex.load(), 0u);
    EXPECT_FLOAT_EQ(TransitionSeconds.load(), 0.25f);
    EXPECT_FALSE(DataSynk::PresetSavingEnabled.load());
}

// In the double-blank case the malformed line is missing from both numbers, yet the two-line file
// still replaces the existing preset. In the last case all five lines are well formed and counted,
// but only the one with body area 1 and a known structure makes a preset. Slice "09" stays in the
// title as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresentationFormReview,
    ::testing::Values(
        ReviewCase{"OneLineAppends", 2, "1 {uid} 7", {"Setting 1", "Setting 2", "{uid} on slice 7 ({name})"},
                   "(1 of 1 lines made presets)"},
        ReviewCase{"AFinalLineFeedAddsNoLine", 2, "1 {uid} 7\n", {"Setting 1", "Setting 2", "{uid} on slice 7 ({name})"},
                   "(1 of 1 lines made presets)"},
        ReviewCase{"SeveralLinesReplaceEveryPreset", 3, "1 {uid} 7\n1 {other} 09\n",
                   {"{uid} on slice 7 ({name})", "{other} on slice 09 ({othername})"}, "(2 of 2 lines made presets)"},
        ReviewCase{"WindowsLineEndsStayOutOfTheTitle", 1, "1 {uid} 7\r\n1 {other} 8\r\n",
                   {"{uid} on slice 7 ({name})", "{other} on slice 8 ({othername})"}, "(2 of 2 lines made presets)"},
        ReviewCase{"ADoubleBlankSkipsItsLine", 1, "1  {uid} 7\n1 {other} 8", {"{other} on slice 8 ({othername})"},
                   "(1 of 1 lines made presets)"},
        ReviewCase{"AnotherBodyAreaAnUnknownUidAndUidZeroAreSkipped", 1,
                   "2 {uid} 7\n1 999999999 7\n1 0 7\n0 {uid} 7\n1 {other} 3", {"{other} on slice 3 ({othername})"},
                   "(1 of 5 lines made presets)"}),
    [](const ::testing::TestParamInfo<ReviewCase>& info) { return info.param.name; });

TEST_F(PresentationFormTest, AReviewLineShowsOnlyItsStructureOnItsSliceAndThatPresetBlendsFast) {
    Element* structure = SomeStructure(0);
    // Shows another structure beforehand, so the import has to hide it and not merely show its
    // own.
    Element::SetVisible(SomeStructure(1), {true, true, false});
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    const std::int32_t first = area->GetGrid().firstSlice;
    // The file holds the scan's own slice number, which begins at firstSlice; the grid counts from
    // 0. So first + 5 in the file must put the click position at grid slice 5.
    form->OnFilesDropped({WriteReviewList("one.qa", "1 " + std::to_string(structure->GetUid()) + " " +
                                                        std::to_string(first + 5))});
    ASSERT_EQ(Titles().size(), 1u);
    EXPECT_EQ(Element::GetShownList(), std::vector<Element*>{structure});
    {
        const PresentationSettingsAccess list;
        std::vector<std::int32_t> shown;
        // Looks at the stored preset as well as the live scene, since recalling the preset later
        // must show the structure alone again.
        for (const ElementStatus& status : (*list)[0].ElementStatuses)
            if (status.ShowLeft || status.ShowRight) shown.push_back(status.ElementUID);
        EXPECT_EQ(shown, std::vector<std::int32_t>{structure->GetUid()}) << "the preset shows it alone";
    }
    EXPECT_DOUBLE_EQ(BodyArea::GetClickPosition().z, area->SliceToZ(5));
    EXPECT_EQ(form->GetText(), "Presentation: " + std::to_string(structure->GetUid()) + " on slice " +
                                   std::to_string(first + 5) + " (" + structure->GetName() + ")");
    EXPECT_FLOAT_EQ(TransitionSeconds.load(), 0.25f);
}

TEST_F(PresentationFormTest, WhatIsNoReviewListLeavesSavingOnAndTheListAsItWas) {
    Create(2);
    std::filesystem::create_directories(scope.Path() / "Study.QA");
    // Each entry lacks something different: it is a folder, has no line of three parts, is empty,
    // does not exist, or has usable lines under a name without .QA. None may switch saving off or
    // shorten the transition.
    const std::vector<String> drops = {
        WorkingDirectory + "\\Study.QA",                       // a folder
        WriteReviewList("notes.qa.txt", "just some words here\nand more\n"),  // no line of three
        WriteReviewList("empty.QA", ""),
        WorkingDirectory + "\\missing.QA",
        WriteReviewList("list.txt", "1 2 3\n1 2 3\n"),  // no ".QA" in the name
    };
    testsupport::LogCapture log;
    form->OnFilesDropped(drops);
    for (const std::string& message : log.Messages())
        EXPECT_FALSE(message.starts_with("Review list read: ")) << message;
    EXPECT_TRUE(DataSynk::PresetSavingEnabled.load());
    EXPECT_EQ(Titles(), (std::vector<String>{"Setting 1", "Setting 2"}));
    EXPECT_FLOAT_EQ(TransitionSeconds.load(), 5.0f);
    EXPECT_EQ(form->CurrentIndex.load(), 1u);
}

TEST_F(PresentationFormTest, TheEmptyingOfAnImportEndsWithAnIndexOutsideTheList) {
    Create(4);
    // Far outside the four presets. DeletePreset with such an index erases nothing and only moves
    // to the last, so an emptying of exactly four deletes would leave one preset behind.
    form->CurrentIndex = 40;
    Element* structure = SomeStructure(0);
    form->OnFilesDropped({WriteReviewList("two.QA", "1 " + std::to_string(structure->GetUid()) + " 2\n1 " +
                                                        std::to_string(structure->GetUid()) + " 3\n")});
    EXPECT_EQ(Titles().size(), 2u);
    // Emptying the list sets the counter to 0 and the two imported presets bring it to 2. Without
    // that they would have F5 and F6.
    EXPECT_EQ(form->NextHotkeyNumber.load(), 2u) << "the emptied list gave its keys back";
    EXPECT_EQ(Hotkeys(), (std::vector<int>{VK_F1, VK_F1 + 1}));
}

}  // namespace presettest
