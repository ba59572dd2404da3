#pragma once
// The form through which the user opens the reference anatomy: a wizard of
// three pages (the sex, then the body area, then optionally a tumour site
// with its staging). Its "Finish" writes the tumour-mode choice into the
// document and starts the scene of the chosen body area.
//
// The pages share a column of step labels on the left (the current step
// red, finished steps white, later ones grey) and a row of navigation
// buttons along the bottom. The unplaced "ButtonNext" is never drawn: the
// form clicks it itself, and its disabled flag decides whether the click
// advances.
//
// The site list and the staging choices come from the tumour-stage and
// cell-type tables, read through their locks at every refresh (the start-up
// task may still be replacing them when the form first reads them).
//
// Threads: the buttons', toggles', boxes' and list rows' handlers run on the
// mouse input thread, and so do ClearCurrentStep, ShowStep, Reset and
// RefreshTumorList; the Go tasks that "Finish" posts run on the main thread.
// Every handler is bound through the form's weak pointer, so a destroyed
// form receives nothing. The step and the body-area number are atomics; the
// selected tumour has a lock of its own, held only to copy it. Layout passes
// take DrawLock (the tree's lock for placing children) and are never run
// while a staging box's entry lock is held: the boxes fire their signals
// after releasing it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "anatomy/selection/BodyAreaSelectionHooks.h"
#include "gui/frames/Form.h"

class AutoLayout;
class Button;
class CheckBox;
class CheckBoxGroup;
class DropDownBox;
class Label;
class ListItemControl;
class PictureButton;
class PictureToggleButton;
class ScrollingControl;
class VerticalControlGroup;

class BodyAreaSelectionForm : public Form {
public:
    static constexpr int StepSex = 0;
    static constexpr int StepBodyArea = 1;
    static constexpr int StepTumor = 2;

    // Step-label colours: the current step, finished steps, later steps.
    static constexpr Color CurrentStepColor{255, 0, 0, 255};
    static constexpr Color FinishedStepColor{255, 255, 255, 255};
    static constexpr Color LaterStepColor{128, 128, 128, 255};

    // Pictures of the navigation buttons and the toggles.
    static constexpr int ClearPicture = 170;
    static constexpr int BackPicture = 157;
    static constexpr int NextPicture = 158;
    static constexpr int FinishPicture = 177;
    static constexpr int RestartPicture = 178;
    static constexpr int MalePicture = 200;
    static constexpr int FemalePicture = 202;
    // The body outline: a region's picture, its checked shade one above.
    static constexpr int BrainPicture = 210;
    static constexpr int HeadNeckPicture = 212;
    static constexpr int ChestPicture = 214;
    static constexpr int AbdomenPicture = 216;
    static constexpr int PelvisPicture = 218;
    static constexpr int OutlineWidth = 216;
    // The sex pictures' height, which the site list takes too.
    static constexpr int FigureHeight = 440;

    // The staging boxes' placeholder for no possible value.
    static constexpr const char* Placeholder = "-";

    static constexpr const char* GoTumorTask = "BodyAreaSelectionForm::OnGoTumor";
    static constexpr const char* GoNoTumorTask = "BodyAreaSelectionForm::OnGoNoTumor";

    // Builds the controls and the three pages; the handlers are bound once
    // the form is owned (Create).
    BodyAreaSelectionForm(String name, int top, int left, int width, int height);
    ~BodyAreaSelectionForm() override;

    // Makes the form, binds its handlers through its weak pointer, disables
    // the staging boxes, lays out each page, clicks "ButtonClear" and shows
    // the first step. "Body Area Selection", no close box, hidden.
    static std::shared_ptr<BodyAreaSelectionForm> Create(String name, int top, int left, int width, int height);

    // Any thread; hooks replaced whole.
    void SetHooks(BodyAreaSelectionHooks hooks);
    BodyAreaSelectionHooks GetHooks();

    // Back to the first page with nothing chosen ("Restart", "Go Home").
    void Reset();
    // The page of the current step (modulo 3), its buttons' states, the
    // step labels' colours and texts.
    void ShowStep();
    // Clears the current step's choice and every later one.
    void ClearCurrentStep();
    void OnBack();
    void OnNext();
    void OnSexChanged();
    void OnBodyAreaChecked(const std::shared_ptr<CheckBox>& button);
    // Enables the body areas whose packages are installed (nothing without
    // the availability hook).
    void UpdateBodyAreaAvailability();
    // Rebuilds the site list and the staging options from the tumour-stage
    // table; re-enters itself through the staging handlers, which ends
    // because a box whose single item is selected already calls nothing.
    void RefreshTumorList();
    void OnSideChanged();
    void OnCellTypeChanged();
    void OnTStageChanged();
    void OnNStageChanged();
    void OnTumorSiteClicked(const std::shared_ptr<Label>& entry);
    // The selected site's information page, or "Tumor Selection Error".
    void OnTumorInformation();
    // Posts GoTumorTask with a site chosen, else GoNoTumorTask.
    void OnFinish();
    // The Go tasks (main thread).
    void OnGoTumor();
    void OnGoNoTumor();

    int GetStep() const { return step_; }
    std::int32_t GetBodyAreaNumber() const { return bodyAreaNumber_; }
    String GetSelectedTumor();
    // The page on show (the form's layout).
    std::shared_ptr<AutoLayout> GetShownPage();

    // The controls, by the names they carry.
    std::shared_ptr<Label> currentStepLabel, chooseSexLabel, chooseBodyAreaLabel, chooseTumorLabel;
    std::shared_ptr<PictureButton> clearButton, backButton, nextButton, finishButton, cancelButton;
    std::shared_ptr<Label> sexLabel;
    std::shared_ptr<PictureToggleButton> maleButton, femaleButton;
    std::shared_ptr<Label> bodyAreaLabel;
    std::shared_ptr<PictureToggleButton> brainButton, headNeckButton, chestButton, abdomenButton, pelvisButton;
    std::shared_ptr<Label> tumorLabel;
    std::shared_ptr<ScrollingControl> tumorScroll;
    std::shared_ptr<VerticalControlGroup> tumorList;
    std::shared_ptr<Button> tumorDescriptionButton;
    std::shared_ptr<DropDownBox> sideBox, cellTypeBox, tBox, nBox;
    std::array<std::shared_ptr<AutoLayout>, 3> pages;

private:
    void BuildControls();
    void BuildPages();
    void Bind();
    // The pages' controls as the form's children, the shared column and row
    // once.
    void AddPagesToForm();
    void ShowPage(int shown);
    void SetSelectedTumor(String tumor);
    // Selected tumour emptied, the site list and the four boxes emptied.
    void ClearTumorChoice();
    // The staging boxes' enabled flags from the tumour and the choices
    // before each.
    void Cascade();
    // Relays the list and the form out, DrawLock held.
    void RelayoutList();
    bool IsMale();
    bool IsFemale();
    bool IsAnyBodyAreaChecked();
    std::array<std::shared_ptr<PictureToggleButton>, 5> BodyAreaButtons() const;
    std::array<std::shared_ptr<DropDownBox>, 4> StagingBoxes() const;

    std::shared_ptr<CheckBoxGroup> sexGroup_;
    std::shared_ptr<CheckBoxGroup> bodyAreaGroup_;
    std::shared_ptr<AutoLayout> stepColumn_;
    std::shared_ptr<AutoLayout> navigationRow_;
    // Each page's own part, beside the column and above the row.
    std::array<std::shared_ptr<Control>, 3> pageContents_;

    std::atomic<int> step_{StepSex};
    std::atomic<std::int32_t> bodyAreaNumber_{-1};
    std::mutex tumorLock_;
    String selectedTumor_;  // guarded by tumorLock_
    std::mutex hooksLock_;
    BodyAreaSelectionHooks hooks_;  // guarded by hooksLock_
    std::atomic<int> shownPage_{0};
};
