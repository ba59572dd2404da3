/*
 * Turns a list of overlaps into a report of headings and entries and puts the text of its enabled
 * rows on the clipboard. Off the main thread, ShowForElements stores the list and posts a task; on
 * it, Rebuild filters, sorts and groups under lock_, and RebuildRows then makes the controls for
 * the current tab without holding it. The unfiltered input is kept, so a tab change can run the
 * same path again. clipboardRows_ holds plain pointers to rows that diagText owns, so it must be
 * emptied before those rows are released.
 */
#include "info/report/DiagnosticForm.h"

#include <utility>

#include "anatomy/reference/DiagnosticInformation.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gl/window/ThreadContract.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/ToggleButtons.h"
#include "info/report/DiagnosticHeading.h"
#include "info/report/DiagnosticLink.h"
#include "info/report/ReportSlots.h"
#include "platform/clipboard/Clipboard.h"
#include "volume/elements/Element.h"

std::shared_ptr<DiagnosticForm> GetDiagnosticForm() {
    // Null both when the slot is empty and when it holds a form of another type.
    return std::dynamic_pointer_cast<DiagnosticForm>(TheDiagnosticForm.Get());
}

DiagnosticForm::DiagnosticForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    SetTitle("");
    diagText = std::make_shared<VerticalControlGroup>("DiagText", 0, 0, widthValue, heightValue, true);
    scrollDiag = std::make_shared<ScrollingControl>("ScrollDiag", 0, 0, widthValue, heightValue);
    scrollDiag->SetContent(diagText);

    tabGroup = std::make_shared<CheckBoxGroup>();
    LoadDiagnosticInformation();
    auto tabRow = std::make_shared<HorizontalLayout>();
    for (const DiagTab& tab : DiagTab::All()) {
        auto button = std::make_shared<ToggleButton>("TabButton", 0, 0, tab.name);
        button->SetTooltip(tab.tooltip);
        button->changed.connect([this](std::shared_ptr<CheckBox> sender, bool) { OnTabChanged(sender); });
        SetCheckBoxSilently(button, tab.selectedAtStart);
        // Written directly rather than through OnTabChanged, which would post a rebuild before any
        // shared pointer owns the form. If several tabs are marked as selected at start, the last
        // one wins.
        if (tab.selectedAtStart) currentTab_ = tab.id;
        tabGroup->Add(button);
        tabButtons.push_back(button);
        tabRow->AddChild(button);
        tabRow->AddChild(TinySpacer);
    }

    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(tabRow);
    column->AddChild(TinySpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(scrollDiag));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();

    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
}

DiagnosticForm::~DiagnosticForm() {
    // The body runs before the members are destroyed, so the pointers are gone before the rows
    // they lead to.
    std::lock_guard hold(lock_);
    clipboardRows_.clear();
}

void DiagnosticForm::ShowForElements(const std::vector<OverlapInfo>& list) {
    if (GL::IsMainThread()) {
        Rebuild(list);
        return;
    }
    {
        std::lock_guard hold(lock_);
        // The address test skips a self-assignment when the caller passes input_ itself. The lock
        // ends with this block because Reinitialize takes it again through GetInputList.
        if (&list != &input_) input_ = list;
    }
    Reinitialize();
}

void DiagnosticForm::Reinitialize() {
    std::vector<OverlapInfo> list = GetInputList();
    // The task holds the form weakly: a form gone before the drain is no
    // longer shown.
    const std::weak_ptr<DiagnosticForm> weak = SharedAs<DiagnosticForm>();
    // The task carries its own copy of the list, so later changes to input_ do not reach it. On
    // the main thread ShowForElements goes straight to Rebuild and posts nothing further.
    RenderTaskQueue::Post(
        [weak, list = std::move(list)] {
            if (const auto form = weak.lock()) form->ShowForElements(list);
        },
        "DiagnosticForm::Reinitialize");
}

void DiagnosticForm::Rebuild(const std::vector<OverlapInfo>& list) {
    CHECK_MAIN_THREAD();
    std::vector<ReportSection> sections;
    {
        std::lock_guard hold(lock_);
        if (&list != &input_) input_ = list;
        // Only this copy is filtered and sorted. input_ stays complete, so an item excluded now
        // can return in a later rebuild.
        working_ = list;
        // Cleared before the rows they point to are released below.
        clipboardRows_.clear();
        RemoveExcluded(working_);
        SortElements(working_);
        sections_ = GroupByHeading(working_);
        // Copied out so that the rows are built without the lock, which RebuildRows takes again
        // itself.
        sections = sections_;
    }
    RebuildRows(sections, currentTab_);
    Show(true);
    BringOnScreen();
}

// Expects clipboardRows_ to be empty already, as Rebuild leaves it, because ClearChildren releases
// the rows it pointed to. The new pointers are published only when all rows are in diagText, which
// keeps them alive.
void DiagnosticForm::RebuildRows(const std::vector<ReportSection>& sections, std::int32_t tab) {
    diagText->ClearChildren();
    std::vector<ClipboardBufferControl*> rows;
    for (const ReportSection& section : sections)
        if (DiagTab::ShowsHeading(tab, section.headingId)) AddSection(section.headingId, section.items, rows);
    {
        std::lock_guard hold(lock_);
        clipboardRows_ = std::move(rows);
    }
    CopyReportToClipboard();
    Relayout();
}

// The items come by value, so removing duplicates and splitting sides leave the stored sections
// alone. A heading id that is not found adds neither a row nor a spacer.
void DiagnosticForm::AddSection(std::int32_t headingId, std::vector<OverlapInfo> items,
                                std::vector<ClipboardBufferControl*>& clipboardRows) {
    RemoveDuplicates(items);
    SortElements(items);
    const std::optional<DiagHeader> heading = DiagHeader::Find(headingId);
    if (!heading) return;

    auto row = std::make_shared<DiagnosticHeading>(*heading);
    row->Initialize();
    const std::weak_ptr<DiagnosticForm> weak = SharedAs<DiagnosticForm>();
    // Makes a handler from a member function. It holds the form weakly because the form owns the
    // row through diagText; a shared pointer here would close a cycle and keep both alive.
    auto slot = [weak](void (DiagnosticForm::*move)(const DiagHeader&)) {
        return [weak, move](const DiagHeader& h) {
            if (const auto form = weak.lock()) (form.get()->*move)(h);
        };
    };
    row->Clicked.connect(slot(&DiagnosticForm::OnHeadingClicked));
    row->MoveUpRequested.connect(slot(&DiagnosticForm::MoveHeadingUp));
    row->MoveDownRequested.connect(slot(&DiagnosticForm::MoveHeadingDown));
    row->MoveToTopRequested.connect(slot(&DiagnosticForm::MoveHeadingToTop));
    row->MoveToBottomRequested.connect(slot(&DiagnosticForm::MoveHeadingToBottom));
    const bool enabled = DiagHeader::IsEnabled(headingId);
    // A disabled heading is still shown with its entries, but none of them is listed here, which
    // keeps them out of the report text.
    if (enabled) clipboardRows.push_back(row.get());
    diagText->AddItemDirect(row);

    for (OverlapInfo& item : items) {
        // An item with sides 3 whose phrase contains the placeholder gives two entries, one made
        // with sides 1 and one with 2. Without the placeholder the same item gives a single entry
        // with sides 3.
        if (item.sides == 3 && item.phrase && item.phrase->phrase.FindText(SidePlaceholder) != String::npos) {
            // One entry for each side.
            item.sides = 1;
            AddEntry(item, enabled, clipboardRows);
            item.sides = 2;
            AddEntry(item, enabled, clipboardRows);
            item.sides = 3;
        } else {
            AddEntry(item, enabled, clipboardRows);
        }
    }
    diagText->AddItemDirect(QuadSpacer);
}

void DiagnosticForm::AddEntry(const OverlapInfo& item, bool enabled,
                              std::vector<ClipboardBufferControl*>& clipboardRows) {
    const String text = MakeLinkText(item);
    // An item without link text adds no row at all. Past this point item.element must be set,
    // since its uid is read.
    if (text.empty()) return;
    auto link = std::make_shared<DiagnosticLink>(text, Element::FindOrCreate(item.element->GetUid()));
    link->Initialize();
    if (enabled) clipboardRows.push_back(link.get());
    diagText->AddItemDirect(link);
}

void DiagnosticForm::BringOnScreen() {
    // The order matters for a form larger than the cell: at height 1200 in a cell of 1000 the top
    // first becomes -200, and the later test sets it to 0, so the upper left corner stays visible.
    if (GetBottom() > GL::ScaledCellHeight) SetTop(GL::ScaledCellHeight - GetHeight());
    if (GetRight() > GL::ScaledCellWidth) SetLeft(GL::ScaledCellWidth - GetWidth());
    if (GetTop() < 0) SetTop(0);
    if (GetLeft() < 0) SetLeft(0);
}

String DiagnosticForm::CopyReportToClipboard() {
    String text = ReportHeader;
    {
        std::lock_guard hold(lock_);
        // The lock is held across the whole loop, so Rebuild, which clears this list under the
        // same lock before releasing rows, cannot free one while it is read.
        for (ClipboardBufferControl* row : clipboardRows_) text += row->GetClipboardText();
    }
    SetClipboardText(text + "\r\n" + Attribution);
    // The returned text ends before the attribution, which goes to the clipboard only.
    return text;
}

std::vector<OverlapInfo> DiagnosticForm::GetInputList() {
    std::lock_guard hold(lock_);
    return input_;
}

std::vector<ReportSection> DiagnosticForm::GetSections() {
    std::lock_guard hold(lock_);
    return sections_;
}

// The copied pointers do not keep their rows alive: they hold only until the next rebuild or the
// end of the form.
std::vector<ClipboardBufferControl*> DiagnosticForm::GetClipboardRows() {
    std::lock_guard hold(lock_);
    return clipboardRows_;
}

void DiagnosticForm::OnTabChanged(const std::shared_ptr<CheckBox>& button) {
    if (!button) return;
    const String caption = button->GetText();
    // Tabs are matched by caption, so their names must differ; the loop does not stop at a match,
    // and each one posts a rebuild. currentTab_ is set first because the posted task reads it when
    // it runs.
    for (const DiagTab& tab : DiagTab::All())
        if (tab.name == caption) {
            currentTab_ = tab.id;
            Reinitialize();
        }
}
