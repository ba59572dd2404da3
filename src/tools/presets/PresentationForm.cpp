/*
 * Edits a shared list of view presets and keeps a form's controls in step with it. Button clicks,
 * function keys, edits and dropped files go through Run, which calls a method ending in Locked;
 * that method changes the list and CurrentIndex and notes follow-up work in a Deferred. Once the
 * lock is released, the outermost Run hands the Deferred to RunDeferred, which registers keys,
 * applies a preset and posts saves. ShowCurrentLocked is the common end of most changes: it copies
 * the current preset out, fills the controls and marks it for applying.
 */
#include "tools/presets/PresentationForm.h"

#include <algorithm>
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneHooks.h"
#include "gl/view/CurrentDrawSettings.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/WindowState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/TextBox.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "platform/input/VirtualKeys.h"
#include "tools/deform/DisplacementForm.h"
#include "tools/pointer/ToolFormButtons.h"
#include "tools/presets/ReviewList.h"
#include "volume/elements/Element.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/presentation/PresentationSettingsList.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/ToolFormSlots.h"

namespace {

constexpr const char* HotkeyTooltip = "Specify a hotkey for moving to this preset.";
constexpr const char* TitleTooltip = "Specify a title for this preset";

// The access object lives for this one read, so the list is free again when the caller gets the
// count.
std::size_t ListSize() {
    const PresentationSettingsAccess list;
    return list->size();
}

// Runs later as a render task, so it looks the controller up afresh; if that has gone by then,
// nothing is saved.
void SaveScenePresets() {
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) static_cast<void>(synk->SavePresets());
}

}  // namespace

PresentationForm::PresentationForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : MinimalForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    // The order matters: LayOut and Connect both use the controls that MakeControls creates.
    MakeControls();
    LayOut();
    Connect();
    minimizeBox->SetHidden(true);
    resizableLeft = resizableRight = resizableTop = resizableBottom = false;
    SetAutoHideEdge(GL::FullScreen ? EdgeRight : EdgeNone, false);
    SetTitle(PlainTitle);
    SetHidden(true);
}

PresentationForm::~PresentationForm() {
    // The slots hold a raw this, and the controller's signal can outlive the form, so they are cut
    // before any member is destroyed.
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void PresentationForm::MakeControls() {
    buttonCreate = MakeToolButton("ButtonCreate", CreatePicture, "Create", "Creates a new preset with the current settings");
    buttonDelete = MakeToolButton("ButtonDelete", DeletePicture, "Remove", "Deletes the current preset");
    labelCurrentPreset = EmplaceLabel("LabelCurrentPreset", 0, 0, 300, "Configure Current Preset:", Label::AlignLeft);
    labelHotkey = EmplaceLabel("LabelHotkey", 0, 0, 100, "Hotkey: ", Label::AlignRight);
    labelHotkey->SetTooltip(HotkeyTooltip);
    dropHotkey = std::make_shared<DropDownBox>("DropHotkey", 0, 0, 200);
    dropHotkey->SetTooltip(HotkeyTooltip);
    dropHotkey->AddItem({"No Hotkey", "0", "", false});
    // The second field is the key code as text, which OnHotkeyChanged parses and ShowTitleAndKey
    // selects by. VK_F1 is 112, so number 1 gives "112" and number 12 gives "123".
    for (int number = 1; number <= int(FunctionKeyCount); ++number)
        dropHotkey->AddItem({"Hotkey F" + String(number), String(platform::VK_F1 + number - 1), "", false});
    labelTitle = EmplaceLabel("LabelTitle", 0, 0, 100, "Title: ", Label::AlignRight);
    labelTitle->SetTooltip(TitleTooltip);
    textTitle = std::make_shared<TextBox>("TextTitle", 0, 0, 200, false);
    textTitle->SetTooltip(TitleTooltip);
    buttonPrevious = MakeToolButton("ButtonPrevious", PreviousPicture, "Previous", "Move to the previous preset");
    buttonNext = MakeToolButton("ButtonNext", NextPicture, "Next", "Move to the next preset");
}

void PresentationForm::LayOut() {
    const auto row = [](std::initializer_list<std::shared_ptr<Control>> controls) {
        const auto layout = std::make_shared<HorizontalLayout>();
        for (const std::shared_ptr<Control>& control : controls) layout->AddChild(control);
        return layout;
    };
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(row({buttonCreate, DefaultSpacer, buttonDelete}));
    column->AddChild(QuadSpacer);
    column->AddChild(labelCurrentPreset);
    column->AddChild(row({labelHotkey, GetTinySpacer(), std::make_shared<StretchHorizontalLayout>(dropHotkey)}));
    column->AddChild(row({labelTitle, GetTinySpacer(), std::make_shared<StretchHorizontalLayout>(textTitle)}));
    column->AddChild(QuadSpacer);
    column->AddChild(row({buttonPrevious, DefaultSpacer, buttonNext}));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
}

void PresentationForm::Connect() {
    // The form owns its controls; the connections end with the form.
    connections_.emplace_back(buttonCreate->click.connect([this](std::shared_ptr<Button>) { CreatePreset(); }));
    connections_.emplace_back(buttonDelete->click.connect([this](std::shared_ptr<Button>) { DeletePreset(); }));
    connections_.emplace_back(buttonPrevious->click.connect([this](std::shared_ptr<Button>) { PreviousPreset(); }));
    connections_.emplace_back(buttonNext->click.connect([this](std::shared_ptr<Button>) { NextPreset(); }));
    connections_.emplace_back(dropHotkey->selectionChanged.connect(
        [this](std::shared_ptr<DropDownBox>, const String& value) { OnHotkeyChanged(value); }));
    connections_.emplace_back(
        textTitle->edit.connect([this](std::shared_ptr<TextBox>, const String& text) { OnTitleChanged(text); }));
    // The controller made before the form; the load's render task emits on
    // the main thread.
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get())
        connections_.emplace_back(synk->PresentationSettingsLoaded.connect([this] { ShowCurrentPreset(); }));
}

// --- Running operations and what they defer ---

template <class Operation>
void PresentationForm::Run(Operation&& operation) {
    // Declared outside the locked block, so it outlives the lock and can be worked off after the
    // release.
    Deferred deferred;
    {
        std::lock_guard hold(formLock_);
        // Non-null here means this same thread is already inside Run, since the lock shuts other
        // threads out. The nested call adds to the outer Deferred and leaves without running it.
        if (running_) {
            operation(*running_);
            return;
        }
        running_ = &deferred;
        // Destroyed before hold, so running_ is null again while the lock is still held, also when
        // the operation throws. Without it the next Run would write into a Deferred that no longer
        // exists.
        struct Clear {
            Deferred*& running;
            ~Clear() { running = nullptr; }
        } clear{running_};
        operation(deferred);
    }
    RunDeferred(deferred);
}

void PresentationForm::RunDeferred(Deferred& deferred) {
    // Set ahead of the apply below, so the new blend time is already in force for the preset an
    // import shows.
    if (deferred.transitionSeconds) TransitionSeconds = *deferred.transitionSeconds;
    if (!deferred.keys.empty()) {
        // The hot-key manager keeps the handler beyond this call, so the handler holds the form
        // weakly: a key pressed after the form is gone does nothing.
        const std::weak_ptr<PresentationForm> weak = SharedAs<PresentationForm>();
        for (const int key : deferred.keys)
            HotkeyManager::Instance()->Register(key, false, false, false,
                                                [weak](HotkeyManager::HotkeyInfo& info, unsigned int count) {
                                                    if (const auto form = weak.lock()) form->OnHotkey(info, count);
                                                });
    }
    if (deferred.apply) {
        // ShowCurrentLocked saw a volume set, but the lock has been released since, so both the
        // controller and its volume set are tested again.
        if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get(); synk && synk->GetVolumeTexture()) {
            synk->ApplyPresentationSetting(*deferred.apply);
            if (const auto deform = std::dynamic_pointer_cast<DisplacementForm>(TheDisplacementForm.Get()))
                deform->RequestDeform();
        }
    }
    // An import that deletes three presets and makes two leaves five requests here, three under
    // one name and two under another. Replacing the waiting one of the same name keeps them from
    // piling up in the queue.
    for (const Deferred::Save& save : deferred.saves) {
        if (save.replacePending)
            RenderTaskQueue::PostOrReplace(SaveScenePresets, save.name);
        else
            RenderTaskQueue::Post(SaveScenePresets, save.name);
    }
}

// --- The operations ---

void PresentationForm::CreatePreset() {
    Run([this](Deferred& deferred) { CreateLocked(deferred); });
}

void PresentationForm::DeletePreset() {
    Run([this](Deferred& deferred) { DeleteLocked(deferred); });
}

void PresentationForm::PreviousPreset() {
    Run([this](Deferred& deferred) { StepLocked(false, deferred); });
}

void PresentationForm::NextPreset() {
    Run([this](Deferred& deferred) { StepLocked(true, deferred); });
}

void PresentationForm::ShowCurrentPreset() {
    Run([this](Deferred& deferred) { ShowCurrentLocked(deferred); });
}

void PresentationForm::OnHotkey(HotkeyManager::HotkeyInfo& key, unsigned int) {
    const int code = key.key;
    Run([this, code](Deferred& deferred) { HotkeyLocked(code, deferred); });
}

void PresentationForm::OnHotkeyChanged(const String& value) {
    // Capturing value by reference is fine because Run calls the operation before it returns;
    // nothing deferred may keep that reference.
    Run([this, &value](Deferred& deferred) { HotkeyChangedLocked(value, deferred); });
}

void PresentationForm::OnTitleChanged(const String& text) {
    Run([this, &text](Deferred& deferred) {
        {
            const PresentationSettingsAccess list;
            // Read once, so the test and the access use the same index. Outside the list the whole
            // operation ends here, and no save is asked for either.
            const std::uint64_t index = CurrentIndex;
            if (index >= list->size()) return;
            (*list)[std::size_t(index)].Title = text;
        }
        // Typing gives one change per key: the waiting save stands for all.
        deferred.saves.push_back({SaveAfterCreate, true});
    });
}

std::optional<std::size_t> PresentationForm::CreateLocked(Deferred& deferred) {
    // The shared pointer keeps the volume set alive until its status has been captured, even if
    // the scene lets go of it meanwhile.
    const std::shared_ptr<VolumeTexture> volumes = CurrentVolumeTexture();
    if (!volumes) return std::nullopt;
    // Captured before the list's lock: the element registry and the volume
    // set have locks of their own, which must not nest inside it.
    PresentationSetting setting;
    setting.Settings.CopyFrom(CurrentSettings.Copy());
    setting.Lighting = CurrentLighting.Copy();
    Element::CollectStatuses(setting.ElementStatuses);
    VolumeTexture::GetStatus(volumes, setting.VolumeStatus);

    std::size_t index = 0;
    {
        const PresentationSettingsAccess list;
        // Numbered by length, so titles can repeat: with settings 1, 2 and 3, deleting the first
        // and creating another gives a second "Setting 3".
        setting.Title = "Setting " + String(static_cast<unsigned long>(list->size() + 1));
        // The key after the highest in use; keys freed by deletes come back
        // only once the list has been emptied.
        std::uint64_t n = NextHotkeyNumber;
        // Presets without a key hold 0 and are passed over. If F3 (114) is the highest, n becomes
        // 114 - 111 = 3 and the new preset gets 112 + 3 = 115, which is F4.
        for (const PresentationSetting& preset : *list)
            if (preset.Hotkey > platform::VK_F1 - 1)
                n = std::max<std::uint64_t>(n, std::uint64_t(preset.Hotkey - (platform::VK_F1 - 1)));
        NextHotkeyNumber = n;
        // At n = 12 F12 has been handed out: the preset is still made, but its Hotkey stays as
        // constructed and no key is registered.
        if (n < FunctionKeyCount) {
            setting.Hotkey = std::int32_t(platform::VK_F1 + n);
            NextHotkeyNumber = n + 1;
            deferred.keys.push_back(setting.Hotkey);
        }
        // Copied rather than moved, because the title and key are still read below.
        list->push_back(setting);
        index = list->size() - 1;
    }
    CurrentIndex = index;
    // The preset was just captured from the scene, so the controls need the update but the scene
    // has nothing to apply.
    ShowTitleAndKey(setting.Title, setting.Hotkey);
    deferred.saves.push_back({SaveAfterCreate, true});
    return index;
}

void PresentationForm::DeleteLocked(Deferred& deferred) {
    bool wasEmpty = true;
    {
        const PresentationSettingsAccess list;
        wasEmpty = list->empty();
        if (!wasEmpty) {
            const std::uint64_t index = CurrentIndex;
            // An index outside the list (a reload gave a shorter one) erases
            // nothing; below, the index moves to the last preset.
            if (index < list->size()) list->erase(list->begin() + std::ptrdiff_t(index));
            // With three presets, deleting index 2 leaves index 1 current. Deleting index 0 wraps
            // to the largest 64-bit value, which counts as outside the list, so the first show
            // gives the plain title and the branch below then picks index 1, the last of the two
            // left.
            CurrentIndex = index - 1;  // from 0 it wraps
        }
    }
    if (!wasEmpty) ShowCurrentLocked(deferred);
    const std::size_t count = ListSize();
    // Also reached when the list was empty from the start. Resetting the counter here is what
    // makes F1 available to the next new preset.
    if (count == 0) {
        SetTitle(PlainTitle);
        NextHotkeyNumber = 0;
    } else if (CurrentIndex >= count) {
        CurrentIndex = count - 1;
        ShowCurrentLocked(deferred);
    }
    deferred.saves.push_back({SaveAfterDelete, true});
}

void PresentationForm::StepLocked(bool forward, Deferred& deferred) {
    {
        const PresentationSettingsAccess list;
        const std::uint64_t count = list->size();
        if (count == 0) return;
        const std::uint64_t index = CurrentIndex;
        // Adding count first keeps the unsigned sum from dropping below zero: with five presets,
        // back from 0 gives (0 + 5 - 1) % 5 = 4, and forward from 4 gives 10 % 5 = 0. The
        // remainder also brings an index beyond the list back inside.
        CurrentIndex = (forward ? index + count + 1 : index + count - 1) % count;
    }
    ShowCurrentLocked(deferred);
}

void PresentationForm::ShowCurrentLocked(Deferred& deferred) {
    // Copied out so that the list's lock is free again before the controls are touched and the
    // preset is handed on for applying.
    std::optional<PresentationSetting> preset;
    {
        const PresentationSettingsAccess list;
        const std::uint64_t index = CurrentIndex;
        if (index < list->size()) preset = (*list)[std::size_t(index)];
    }
    if (!preset) {
        // The text box and the drop-down keep their last content; OnUpdate disables them while the
        // index lies outside the list.
        SetTitle(PlainTitle);
        return;
    }
    if (!CurrentVolumeTexture()) return;
    ShowTitleAndKey(preset->Title, preset->Hotkey);
    // Applied once the form's lock is let go; a later show in the same
    // operation replaces it, so only the preset that stays current blends.
    deferred.apply = std::move(preset);
}

void PresentationForm::HotkeyLocked(int key, Deferred& deferred) {
    // 0 marks a preset without a key, so letting it through would match all of those.
    if (key == 0) return;
    // The indices are gathered first because ShowCurrentLocked takes the list's lock itself. With
    // several matches the last one stays current, and its entry in deferred.apply replaces the
    // earlier ones.
    std::vector<std::size_t> matches;
    {
        const PresentationSettingsAccess list;
        for (std::size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].Hotkey == key) matches.push_back(i);
    }
    for (const std::size_t index : matches) {
        CurrentIndex = index;
        ShowCurrentLocked(deferred);
    }
}

void PresentationForm::HotkeyChangedLocked(const String& value, Deferred& deferred) {
    // Text that is no integer is ignored, leaving the list and the controls as they were.
    if (!value.IsInteger()) return;
    const int key = value.ToInt();
    {
        const PresentationSettingsAccess list;
        const std::uint64_t index = CurrentIndex;
        if (index >= list->size()) return;
        // The key moves from whichever preset held it to the current one.
        for (std::size_t i = 0; i < list->size(); ++i) {
            // Moving F2 (113) from preset 0 to preset 2 sets preset 2 to 113 and preset 0 to 0.
            // For key 0 the other branch merely writes 0 over 0.
            if (i == index)
                (*list)[i].Hotkey = key;
            else if ((*list)[i].Hotkey == key)
                (*list)[i].Hotkey = 0;
        }
    }
    // The key that was replaced is not unregistered; pressing it finds no preset in HotkeyLocked
    // and changes nothing.
    if (key != 0) deferred.keys.push_back(key);
    ShowCurrentLocked(deferred);
    deferred.saves.push_back({SaveAfterHotkeyChange, false});
}

void PresentationForm::ShowTitleAndKey(const String& title, std::int32_t hotkey) {
    SetTitle("Presentation: " + title);
    textTitle->SetText(title);
    // The false suppresses selectionChanged, which would otherwise lead through
    // HotkeyChangedLocked and ShowCurrentLocked back to this method.
    dropHotkey->SelectValue(String(hotkey), false);
}

// --- Review lists ---

void PresentationForm::OnFilesDropped(const std::vector<String>& paths) {
    Run([this, &paths](Deferred& deferred) {
        bool imported = false;
        // The import call stands on the left of the or, so later paths are still read after one
        // has succeeded.
        for (const String& path : paths) imported = ImportReviewList(path, deferred) || imported;
        if (!imported) return;
        // Creating presets left the index on the newest one; a review starts from the front of the
        // list instead.
        CurrentIndex = 0;
        ShowCurrentLocked(deferred);
        deferred.transitionSeconds = ReviewTransitionSeconds;
    });
}

bool PresentationForm::ImportReviewList(const String& path, Deferred& deferred) {
    if (!IsReviewListPath(path)) return false;
    const std::vector<String> lines = ReviewListLines(ReadTextFile(path));
    std::vector<ReviewLine> entries;
    for (const String& line : lines)
        if (const std::optional<ReviewLine> entry = ParseReviewLine(line)) entries.push_back(*entry);
    // Only a file that reads as a review list turns saving off: a folder or
    // an unrelated file whose name happens to hold ".QA" changes nothing.
    if (entries.empty()) return false;
    // Turned off before the deletes and creates below, whose save requests would otherwise store
    // the review presets in place of the user's own.
    DataSynk::PresetSavingEnabled = false;

    // A file of exactly one line adds to the existing presets, any other replaces them; lines that
    // did not parse count too. The loop ends because DeleteLocked brings an outside index back
    // into the list, so the next round erases again.
    if (lines.size() != 1)
        while (ListSize() > 0) DeleteLocked(deferred);

    const std::int32_t bodyArea = CurrentBodyAreaNumber.load();
    std::size_t made = 0;
    for (const ReviewLine& entry : entries) {
        // A piece that does not start with a number was read as 0, so such lines drop out here
        // along with those of other body areas.
        if (entry.bodyArea == 0 || entry.bodyArea != bodyArea || entry.uid == 0) continue;
        Element* structure = Element::Find(entry.uid);
        if (!structure) continue;
        // The scene itself is arranged for each entry, because CreateLocked takes the element
        // statuses from it. Hiding everything first keeps the previous entry's structure out of
        // this preset.
        Element::HideAll();
        Element::SetVisible(structure, {true, true, true});
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
            glm::dvec4 click = BodyArea::GetClickPosition();
            // The file's slice numbers start at the grid's firstSlice: with firstSlice 3, slice 12
            // is passed on as 9. The x and y of the click position stay as they were.
            click.z = area->SliceToZ(entry.slice - area->GetGrid().firstSlice);
            area->SetClickPosition(click);
        }
        const std::optional<std::size_t> created = CreateLocked(deferred);
        if (!created) continue;
        ++made;
        const String title = entry.uidText + " on slice " + entry.sliceText + " (" + structure->GetName() + ")";
        // CreateLocked has released the list since it returned the index, so the index is tested
        // again before the title replaces the "Setting" one.
        const PresentationSettingsAccess list;
        if (*created < list->size()) (*list)[*created].Title = title;
    }
    // Lines of another body area or of unknown structures make no preset:
    // the count tells the user how much of the list was taken.
    Log("Review list read: " + path + " (" + String(static_cast<unsigned long long>(made)) + " of " +
        String(static_cast<unsigned long long>(entries.size())) + " lines made presets)");
    return true;
}

// --- Frame ---

void PresentationForm::OnUpdate() {
    // The list's lock is the innermost of all, so a short look is safe here.
    const std::uint64_t count = ListSize();
    const std::uint64_t index = CurrentIndex;
    const auto enable = [](Control& control, bool on) {
        if (on)
            control.Enable();
        else
            control.Disable();
    };
    const bool current = count > 0 && index < count;
    enable(*buttonDelete, current);
    enable(*dropHotkey, current);
    enable(*textTitle, current);
    // The buttons stop at both ends, although StepLocked wraps for its other callers. An index
    // beyond the list leaves both enabled, and a step then brings it back inside.
    enable(*buttonPrevious, count > 0 && index != 0);
    enable(*buttonNext, count > 0 && index != count - 1);
    MinimalForm::OnUpdate();
}

void PresentationForm::Show(bool bringToFront) {
    BodyArea::SetPresentationFormShown(true);
    MinimalForm::Show(bringToFront);
}

void PresentationForm::Hide() {
    BodyArea::SetPresentationFormShown(false);
    MinimalForm::Hide();
}
