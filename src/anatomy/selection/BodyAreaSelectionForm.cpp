// The form's controls, its three pages and the binding of its handlers.
// The steps are in BodyAreaSelectionSteps.cpp, the site list and staging
// in TumorSiteList.cpp, "Finish" and its tasks in BodyAreaSelectionGo.cpp.
#include "anatomy/selection/BodyAreaSelectionForm.h"

#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

using ControlPtr = Control::ControlPtr;

constexpr int kStepColumnWidth = 200;
constexpr int kSiteListWidth = 450;
constexpr int kStagingLabelWidth = 100;
constexpr int kStagingBoxWidth = 300;
constexpr int kPageGap = 8;

// Without a default font the height is 0, and a navigation button made then is asked for at 0 by
// 0.
int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

std::shared_ptr<Label> MakeLabel(const char* name, int width, const char* text) {
    return std::make_shared<Label>(name, 0, 0, width, text, Label::AlignLeft);
}

// A navigation button: 4 lines wide, 3 high, its picture both ways.
std::shared_ptr<PictureButton> MakeNavigationButton(const char* name, const char* caption, int picture) {
    // The size follows the font: a line height of 16 gives a button 64 wide and 48 high.
    const int u = LineHeight();
    return std::make_shared<PictureButton>(name, 0, 0, 4 * u, 3 * u, picture, picture, caption);
}

// The two pictures of a toggle need consecutive numbers, because the second is taken as picture +
// 1. The region buttons below follow the same rule.
std::shared_ptr<PictureToggleButton> MakeSexButton(const char* name, const char* caption, int picture) {
    auto button = std::make_shared<PictureToggleButton>(name, 0, 0, 0, 0, picture, picture + 1, caption);
    button->SetTooltip(caption);
    return button;
}

// A caption-less region of the body outline that draws its toggle frame.
std::shared_ptr<PictureToggleButton> MakeRegionButton(const char* name, const char* tooltip, int picture,
                                                      int height) {
    // The regions share one width and differ in height only, so that stacked in a column they make
    // up a single outline.
    auto button = std::make_shared<PictureToggleButton>(name, 0, 0, BodyAreaSelectionForm::OutlineWidth, height,
                                                        picture, picture + 1, String());
    button->drawFrame = true;
    button->SetTooltip(tooltip);
    return button;
}

// Offers its child a rectangle of a fixed size whatever the cell around it:
// the site list keeps its size in a row that offers it the rest of the
// form.
class FixedCellLayout : public SingleChildLayout {
public:
    FixedCellLayout(const ControlPtr& child, int cellWidth, int cellHeight)
        : SingleChildLayout("FixedCellLayout", child), cellWidth_(cellWidth), cellHeight_(cellHeight) {}
    // The offered width and height are left unnamed and unused. The child is placed with the fixed
    // cell size, which is also what GetWidth and GetHeight answer to the layout around it.
    void SetBounds(int topValue, int leftValue, int, int) override {
        PlaceKeeping(topValue, leftValue, cellWidth_, cellHeight_, false, false);
        TakeSize(cellWidth_, cellHeight_);
    }
    int GetWidth() override { return cellWidth_; }
    int GetHeight() override { return cellHeight_; }

private:
    const int cellWidth_;
    const int cellHeight_;
};

// Makes a layout of the given kind and adds the children in the order of the list. A control may
// stand in a list more than once or in several lists, as the shared spacers do, because only its
// pointer is passed.
template <typename Layout>
std::shared_ptr<Layout> Line(std::initializer_list<ControlPtr> children) {
    auto layout = std::make_shared<Layout>();
    for (const ControlPtr& child : children) layout->AddChild(child);
    return layout;
}

}  // namespace

// Only builds the controls and layouts. Nothing called from here may use GetShared, since no
// shared pointer owns the form until the constructor has returned; attaching the children and
// connecting the handlers is therefore left to Create, and a form made without it has neither.
BodyAreaSelectionForm::BodyAreaSelectionForm(String formName, int topValue, int leftValue, int widthValue,
                                             int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, false) {
    SetTitle("Body Area Selection");
    BuildControls();
    BuildPages();
}

BodyAreaSelectionForm::~BodyAreaSelectionForm() = default;

// Makes a form that is ready for use, in an order that matters: the shared pointer must exist
// before AddPagesToForm and Bind, which both call GetShared, and the pages need their children
// attached before they are laid out as the form's content.
std::shared_ptr<BodyAreaSelectionForm> BodyAreaSelectionForm::Create(String formName, int topValue, int leftValue,
                                                                     int widthValue, int heightValue) {
    auto form = std::make_shared<BodyAreaSelectionForm>(std::move(formName), topValue, leftValue, widthValue,
                                                        heightValue);
    form->AddPagesToForm();
    form->Bind();
    for (const std::shared_ptr<DropDownBox>& box : form->StagingBoxes()) box->Disable();
    for (const std::shared_ptr<AutoLayout>& page : form->pages) {
        // Each page is made the content once so that the pages not yet shown are laid out too. The
        // swap and its layout are one step for whoever draws under DrawLock, and the lock is let
        // go between pages. The loop leaves the last page as the content.
        std::lock_guard drawing(DrawLock);
        form->content = page;
        form->Relayout();
    }
    // Must come after Bind, which attaches ClearCurrentStep to this button's click.
    form->clearButton->PerformClick();
    form->ShowStep();
    return form;
}

void BodyAreaSelectionForm::BuildControls() {
    currentStepLabel = MakeLabel("CurrentStep", kStepColumnWidth, "Steps: ");
    chooseSexLabel = MakeLabel("LabelChooseSex", kStepColumnWidth, "  ~ Choose Sex");
    chooseBodyAreaLabel = MakeLabel("LabelChooseBodyArea", kStepColumnWidth, "  ~ Choose Body Area");
    chooseTumorLabel = MakeLabel("LabelChooseTumor", kStepColumnWidth, "  ~ Choose Tumor");

    clearButton = MakeNavigationButton("ButtonClear", "Reset", ClearPicture);
    backButton = MakeNavigationButton("ButtonBack", "Back", BackPicture);
    nextButton = MakeNavigationButton("ButtonNext", "Next", NextPicture);
    finishButton = MakeNavigationButton("ButtonFinish", "Finish", FinishPicture);
    cancelButton = MakeNavigationButton("ButtonCancel", "Restart", RestartPicture);

    sexLabel = MakeLabel("LabelSex", 400, "Please choose a Sex to load:");
    maleButton = MakeSexButton("ButtonMale", "Male", MalePicture);
    femaleButton = MakeSexButton("ButtonFemale", "Female", FemalePicture);
    sexGroup_ = std::make_shared<CheckBoxGroup>();
    sexGroup_->Add(maleButton);
    sexGroup_->Add(femaleButton);

    bodyAreaLabel = MakeLabel("LabelBodyArea", 600, "Please select a body area to load:");
    // The heights add up to 44 + 90 + 108 + 75 + 116 = 433; the column in BuildPages puts four
    // TinySpacers between the buttons on top of that.
    brainButton = MakeRegionButton("ButtonBrain", "Brain", BrainPicture, 44);
    headNeckButton = MakeRegionButton("ButtonHeadNeck", "Head and Neck", HeadNeckPicture, 90);
    chestButton = MakeRegionButton("ButtonChest", "Chest", ChestPicture, 108);
    abdomenButton = MakeRegionButton("ButtonAbdomen", "Abdomen", AbdomenPicture, 75);
    pelvisButton = MakeRegionButton("ButtonPelvis", "Pelvis", PelvisPicture, 116);
    // The group is filled before Bind runs. Signals call their slots in the order of connection,
    // so the group's slot goes ahead of the form's own.
    bodyAreaGroup_ = std::make_shared<CheckBoxGroup>();
    for (const auto& button : BodyAreaButtons()) bodyAreaGroup_->Add(button);

    tumorLabel = MakeLabel(
        "LabelTumor", 400,
        "Please pick a tumor site and complete staging information below (this step is optional):");
    // The site list is as high as the sex picture, so maleButton must exist by now. BuildPages
    // gives the list's fixed cell the same height; the two have to change together.
    const int listHeight = maleButton->GetHeight();
    tumorList = std::make_shared<VerticalControlGroup>("Tumor", 0, 0, kSiteListWidth, listHeight, false);
    tumorScroll = std::make_shared<ScrollingControl>("TumorScroll", 0, 0, kSiteListWidth, listHeight);
    tumorScroll->SetContent(tumorList);
    tumorDescriptionButton = std::make_shared<Button>("ButtonTumorDescription", 0, 0, "Get Tumor Information");
    sideBox = std::make_shared<DropDownBox>("LeftRight", 0, 0, kStagingBoxWidth);
    cellTypeBox = std::make_shared<DropDownBox>("CellType", 0, 0, kStagingBoxWidth);
    tBox = std::make_shared<DropDownBox>("TBox", 0, 0, kStagingBoxWidth);
    nBox = std::make_shared<DropDownBox>("NBox", 0, 0, kStagingBoxWidth);
}

// Makes the step column and the navigation row once, then builds each page around its own contents
// with the column beside them and the row below. BuildControls must have run before, because the
// layouts take the control pointers as they are at this moment.
void BodyAreaSelectionForm::BuildPages() {
    stepColumn_ = Line<VerticalLayout>({currentStepLabel, chooseSexLabel, chooseBodyAreaLabel, chooseTumorLabel});
    navigationRow_ = std::make_shared<AlignLayout>(
        AlignLayout::Right,
        Line<HorizontalLayout>({clearButton, QuadSpacer, backButton, DefaultSpacer, finishButton, QuadSpacer,
                                cancelButton}));

    const auto centred = [](const ControlPtr& child) {
        return std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal, child);
    };
    const ControlPtr sexPage = Line<VerticalLayout>(
        {sexLabel, DoubleSpacer, centred(Line<HorizontalLayout>({maleButton, DoubleSpacer, femaleButton}))});
    const ControlPtr bodyAreaPage = Line<VerticalLayout>(
        {bodyAreaLabel, DoubleSpacer,
         centred(Line<VerticalLayout>({brainButton, TinySpacer, headNeckButton, TinySpacer, chestButton, TinySpacer,
                                       abdomenButton, TinySpacer, pelvisButton}))});
    // A label of 100 and a box of 300 make each row 400 wide, and the equal label widths line the
    // boxes up below each other.
    const auto stagingRow = [](const char* name, const char* text, const ControlPtr& box) {
        return Line<HorizontalLayout>({MakeLabel(name, kStagingLabelWidth, text), box});
    };
    const ControlPtr staging = Line<VerticalLayout>(
        {stagingRow("LabelLeftRight", "Left/Right:", sideBox), DefaultSpacer,
         stagingRow("LabelCellType", "Cell Type:", cellTypeBox), DefaultSpacer, stagingRow("LabelT", "T:", tBox),
         DefaultSpacer, stagingRow("LabelN", "N:", nBox)});
    const ControlPtr tumorPage = Line<VerticalLayout>(
        {tumorLabel, DoubleSpacer,
         Line<HorizontalLayout>({Line<VerticalLayout>({std::make_shared<FixedCellLayout>(
                                                                     tumorScroll, kSiteListWidth,
                                                                     maleButton->GetHeight()),
                                                                 DefaultSpacer, tumorDescriptionButton}),
                                 DoubleSpacer, staging})});

    // The position here is the page index that ShowPage takes: 0 for the sex, 1 for the body area,
    // 2 for the tumor. The loop runs over pages but also indexes this list, so both need the same
    // number of entries.
    pageContents_ = {sexPage, bodyAreaPage, tumorPage};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Each page gets the same column and row objects, not copies, so a change to a step label
        // or a navigation button holds for every page.
        const auto upper = Line<HorizontalLayout>({stepColumn_, DoubleSpacer, pageContents_[i]});
        pages[i] = std::make_shared<BottomPriorityLayout>(upper, navigationRow_, kPageGap);
    }
}

// Attaches the parts of the pages to the form; the layouts in pages that wrap them are not
// attached themselves. Needs the form to be owned by a shared pointer already.
void BodyAreaSelectionForm::AddPagesToForm() {
    const ControlPtr self = GetShared();
    // The column and the row stand in every page but are the form's
    // children once.
    stepColumn_->AddToParent(self);
    navigationRow_->AddToParent(self);
    for (const ControlPtr& pageContent : pageContents_) pageContent->AddToParent(self);
}

namespace {

// Connects a signal to a member through the form's weak pointer: a
// destroyed form receives nothing.
template <typename Signal, typename Handler>
void Track(Signal& signal, const std::shared_ptr<BodyAreaSelectionForm>& form, Handler handler) {
    // The form is held by a std pointer, which the signal's plain track does not take, hence
    // track_foreign. The signal locks the pointer for each call and drops the connection once the
    // form is gone.
    signal.connect(typename Signal::slot_type(handler).track_foreign(std::weak_ptr<BodyAreaSelectionForm>(form)));
}

}  // namespace

void BodyAreaSelectionForm::Bind() {
    const auto self = std::static_pointer_cast<BodyAreaSelectionForm>(GetShared());
    // The slots are stored in controls that the form owns. A shared pointer captured in them would
    // close a cycle, and the form would never be destroyed.
    const std::weak_ptr<BodyAreaSelectionForm> weak = self;
    // Each slot locks the form for the length of its call.
    const auto call = [weak](void (BodyAreaSelectionForm::*member)()) {
        // The open parameter list accepts and drops whatever a signal sends, so one wrapper serves
        // click, changed and selectionChanged although their arguments may differ.
        return [weak, member](auto&&...) {
            if (const auto form = weak.lock()) ((*form).*member)();
        };
    };
    Track(clearButton->click, self, call(&BodyAreaSelectionForm::ClearCurrentStep));
    Track(backButton->click, self, call(&BodyAreaSelectionForm::OnBack));
    Track(nextButton->click, self, call(&BodyAreaSelectionForm::OnNext));
    Track(finishButton->click, self, call(&BodyAreaSelectionForm::OnFinish));
    Track(cancelButton->click, self, call(&BodyAreaSelectionForm::Reset));
    // Both buttons lead to one handler and the wrapper drops the sender, so OnSexChanged is not
    // told which of them changed.
    Track(maleButton->changed, self, call(&BodyAreaSelectionForm::OnSexChanged));
    Track(femaleButton->changed, self, call(&BodyAreaSelectionForm::OnSexChanged));
    // After the group's own slot, so the other regions are unchecked first.
    for (const auto& button : BodyAreaButtons())
        Track(button->checked, self, [weak](const std::shared_ptr<CheckBox>& sender, bool) {
            // Written out instead of using the wrapper above because this handler needs the
            // sender, the region that was checked.
            if (const auto form = weak.lock()) form->OnBodyAreaChecked(sender);
        });
    Track(sideBox->selectionChanged, self, call(&BodyAreaSelectionForm::OnSideChanged));
    Track(cellTypeBox->selectionChanged, self, call(&BodyAreaSelectionForm::OnCellTypeChanged));
    Track(tBox->selectionChanged, self, call(&BodyAreaSelectionForm::OnTStageChanged));
    Track(nBox->selectionChanged, self, call(&BodyAreaSelectionForm::OnNStageChanged));
    Track(tumorDescriptionButton->click, self, call(&BodyAreaSelectionForm::OnTumorInformation));
}

void BodyAreaSelectionForm::SetHooks(BodyAreaSelectionHooks hooks) {
    std::lock_guard hold(hooksLock_);
    hooks_ = std::move(hooks);
}

// Returns a copy, so the caller runs the hooks without holding hooksLock_. A hook may then call
// SetHooks, and a replacement made meanwhile does not touch the copy in use.
BodyAreaSelectionHooks BodyAreaSelectionForm::GetHooks() {
    std::lock_guard hold(hooksLock_);
    return hooks_;
}

// Returned by value: a reference would be read after the lock is released, while another thread
// may be setting the string.
String BodyAreaSelectionForm::GetSelectedTumor() {
    std::lock_guard hold(tumorLock_);
    return selectedTumor_;
}

void BodyAreaSelectionForm::SetSelectedTumor(String tumor) {
    std::lock_guard hold(tumorLock_);
    selectedTumor_ = std::move(tumor);
}

// Reads the index without DrawLock. The index must lie within pages, as the access is not checked.
std::shared_ptr<AutoLayout> BodyAreaSelectionForm::GetShownPage() { return pages[std::size_t(shownPage_.load())]; }

// Hides all pages before showing the wanted one. They share the step column and the navigation
// row, so hiding another page afterwards could take these off the screen again. The argument must
// be a valid page index: a negative one turns into a huge number in the cast.
void BodyAreaSelectionForm::ShowPage(int shown) {
    for (const std::shared_ptr<AutoLayout>& page : pages) page->Hide();
    const std::shared_ptr<AutoLayout> page = pages[std::size_t(shown)];
    page->Show(false);
    // The index and the content change together under the lock, so a thread that holds DrawLock
    // finds them in agreement.
    std::lock_guard drawing(DrawLock);
    shownPage_ = shown;
    content = page;
}

// Lays out the scrolling control before the form around it, both under one hold of the lock so
// that no drawing under DrawLock falls between the two.
void BodyAreaSelectionForm::RelayoutList() {
    std::lock_guard drawing(DrawLock);
    tumorScroll->Relayout();
    Relayout();
}

// Asks the button itself, here and in the two methods below, so there is no second copy of the
// choice to keep in step.
bool BodyAreaSelectionForm::IsMale() { return maleButton->IsChecked(); }

bool BodyAreaSelectionForm::IsFemale() { return femaleButton->IsChecked(); }

bool BodyAreaSelectionForm::IsAnyBodyAreaChecked() {
    for (const auto& button : BodyAreaButtons())
        if (button->IsChecked()) return true;
    return false;
}

// The regions from top to bottom, as they stand on the page. The group, the binding and
// IsAnyBodyAreaChecked all walk this array, so a region left out of it would be neither exclusive
// with the others, nor handled, nor counted as a choice.
std::array<std::shared_ptr<PictureToggleButton>, 5> BodyAreaSelectionForm::BodyAreaButtons() const {
    return {brainButton, headNeckButton, chestButton, abdomenButton, pelvisButton};
}

// The boxes in the order of their rows on the tumor page; Create uses this list to start them all
// disabled.
std::array<std::shared_ptr<DropDownBox>, 4> BodyAreaSelectionForm::StagingBoxes() const {
    return {sideBox, cellTypeBox, tBox, nBox};
}
