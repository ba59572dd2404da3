#include "info/hypertext/HTMLForm.h"

#include <mutex>

#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/scrolling/ScrollingControl.h"
#include "info/hypertext/TextControl.h"
#include "info/shared/InfoSlots.h"

namespace {

// Where a form that left the GUI comes back to.
constexpr int ComeBackPlace = 100;
// The page is this much narrower than the form, and lower.
constexpr int PageMargin = 50;
constexpr int PageBottomMargin = 25;

std::mutex& NavigationLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<PictureButton> NavigationButton(const char* name, int picture, const char* tooltip, int u) {
    auto button = std::make_shared<PictureButton>(name, 0, 0, u * 4, u * 3, picture, picture, name);
    button->SetTooltip(tooltip);
    return button;
}

}  // namespace

std::shared_ptr<HTMLForm> GetHTMLForm() { return std::dynamic_pointer_cast<HTMLForm>(TheHTMLForm.Get()); }

HTMLForm::HTMLForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    const int u = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    backButton = NavigationButton("Back", BackPicture, "Back to the previous page.", u);
    forwardButton = NavigationButton(
        "Forward", ForwardPicture, "Forward to the next page (if you have previously gone back).", u);
    refreshButton = NavigationButton("Refresh", RefreshPicture, "Refresh the current page.", u);
    connections_.emplace_back(backButton->click.connect([this](std::shared_ptr<Button>) { Back(); }));
    connections_.emplace_back(forwardButton->click.connect([this](std::shared_ptr<Button>) { Forward(); }));
    connections_.emplace_back(refreshButton->click.connect([this](std::shared_ptr<Button>) { Refresh(); }));

    textControl = std::make_shared<TextControl>("TextControl", 0, 0, widthValue - PageMargin,
                                                 heightValue - PageBottomMargin);
    scrollControl = std::make_shared<ScrollingControl>("ScrollText", 0, 0, widthValue, heightValue);
    scrollControl->SetContent(textControl);

    auto buttons = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& item : {ControlPtr(backButton), DoubleSpacer, ControlPtr(forwardButton), DoubleSpacer,
                                   ControlPtr(refreshButton)})
        buttons->AddChild(item);
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(buttons);
    column->AddChild(DefaultSpacer);
    column->AddChild(scrollControl);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();

    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
}

HTMLForm::~HTMLForm() = default;

void HTMLForm::Relayout() {
    // The page follows the form's width as the user resizes it.
    if (const int page = GetWidth() - PageMargin; page > 0) textControl->pageWidth = page;
    scrollControl->ScrollToTop();
    Form::Relayout();
}

void HTMLForm::ShowText(String text, String extra) {
    Show(true);
    textControl->SetText(std::move(text), std::move(extra));
    Relayout();
}

void HTMLForm::NavigateToURL(std::int32_t uid) {
    Log("Navigate To URL (UID=" + String(uid) + ")");
    Show(true);
    {
        std::lock_guard hold(NavigationLock());
        if (historyIndex_ < 0 || history_[std::size_t(historyIndex_)] != uid) {
            // A new page after going back drops the pages ahead.
            if (historyIndex_ >= 0) history_.resize(std::size_t(historyIndex_) + 1);
            history_.push_back(uid);
            historyIndex_ = std::int32_t(history_.size()) - 1;
        }
    }
    // The waiting page is announced after the lock is given back: its
    // announcement posts a render task, and nothing may post while holding
    // a lock that a render task takes.

    if (GetTop() < 0 || GetTop() + 10 >= GL::ScaledCellHeight) SetTop(ComeBackPlace);
    const int centre = GetLeft() + GetWidth() / 2;
    if (centre < 0 || centre > GL::ScaledCellWidth) SetLeft(ComeBackPlace);

    Show(true);
    textControl->SetPage(uid);
    Relayout();
}

bool HTMLForm::MoveInHistory(int step, std::int32_t& uid) {
    std::lock_guard hold(NavigationLock());
    const std::int32_t next = historyIndex_ + step;
    if (historyIndex_ < 0 || next < 0 || next >= std::int32_t(history_.size())) return false;
    historyIndex_ = next;
    uid = history_[std::size_t(next)];
    return true;
}

void HTMLForm::Back() {
    const auto select = GetInfoHooks().setSelectedElement;
    if (!select) return;
    // The document is called after the lock is given back (see the header).
    if (std::int32_t uid = 0; MoveInHistory(-1, uid)) select(uid);
}

void HTMLForm::Forward() {
    const auto select = GetInfoHooks().setSelectedElement;
    if (!select) return;
    if (std::int32_t uid = 0; MoveInHistory(+1, uid)) select(uid);
}

void HTMLForm::Refresh() {
    // A page that ShowText put up (uid -1) is no structure page to select.
    const std::int32_t uid = textControl->GetCurrentUid();
    if (uid == -1) return;
    if (const auto select = GetInfoHooks().setSelectedElement) select(uid);
}

std::vector<std::int32_t> HTMLForm::GetHistory() {
    std::lock_guard hold(NavigationLock());
    return history_;
}

std::int32_t HTMLForm::GetHistoryIndex() {
    std::lock_guard hold(NavigationLock());
    return historyIndex_;
}

void NavigateGlobalForm(std::int32_t uid) {
    if (const std::shared_ptr<HTMLForm> form = GetHTMLForm()) form->NavigateToURL(uid);
}

void ProcessPageText(const String& text, PageTextOrigin origin) {
    if (const std::shared_ptr<HTMLForm> form = GetHTMLForm())
        if (form->textControl) form->textControl->BuildFromText(text, origin);
}

void PostShowText(String text, String title) {
    RenderTaskQueue::Post(
        [text = std::move(text), title = std::move(title)] {
            const std::shared_ptr<HTMLForm> form = GetHTMLForm();
            if (!form) return;
            form->ShowText(text, String());
            form->SetTitle(title);
        },
        "HTMLForm::ShowText");
}
