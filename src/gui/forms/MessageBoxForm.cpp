#include "gui/forms/MessageBoxForm.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/ZOrderBands.h"

#include <algorithm>
#include <string_view>

#include "foundation/logging/Log.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/Viewport.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"

std::shared_ptr<MessageBoxForm> TheMessageBoxForm;

namespace {

constexpr int AllButtons = (1 << MessageBoxForm::ButtonCount) - 1;
constexpr int IconSize = 32;
constexpr int InitialHeight = 100;

struct ButtonEntry {
    const char* name;
    const char* caption;
    int picture;
};

// In the order of the type's bits; the entry's index is its answer code.
constexpr ButtonEntry ButtonTable[MessageBoxForm::ButtonCount] = {
    {"Button_OK", "OK", MessageBoxForm::CheckPicture},
    {"Button_YES", "Yes", MessageBoxForm::CheckPicture},
    {"Button_NO", "No", MessageBoxForm::CrossPicture},
    {"Button_CANCEL", "Cancel", MessageBoxForm::CrossPicture},
    {"Button_ACCEPT", "Accept", MessageBoxForm::CheckPicture},
    {"Button_DECLINE", "Decline", MessageBoxForm::CrossPicture},
};

int DefaultLineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

// A built-in picture stretched over the control; it does not react to the
// mouse.
class BuiltInPicture : public Control {
public:
    BuiltInPicture(String name, int size, int number)
        : Control(std::move(name), 0, 0, size, size), picture_(TextureManager::Instance().GetResource(number)) {}

    void OnDraw() override {
        const OwnDrawingFrame ownFrame;
        if (picture_) DrawControlPicture(*picture_, *picture_, false, 0, GetWidth(), GetHeight());
    }

private:
    std::unique_ptr<TextureHandle> picture_;
};

// The message's viewport: exactly the size Show gave it, whatever cell the
// layout offers, so a long message scrolls inside the box instead of
// stretching the box past the GUI. A message that fits shows as the bare
// label, without border or bar.
class MessageArea : public ScrollingControl {
public:
    MessageArea() : ScrollingControl("MessageArea", 0, 0, 0, 0) {}

    void Fit(int w, int h, bool scrolls) {
        viewWidth_ = w;
        viewHeight_ = h;
        fitWidth = !scrolls;
        fitHeight = !scrolls;
        drawBorder = scrolls;
    }
    int GetWidth() override { return viewWidth_; }
    int GetHeight() override { return viewHeight_; }
    void SetBounds(int t, int l, int, int) override { ScrollingControl::SetBounds(t, l, viewWidth_, viewHeight_); }

private:
    std::atomic<int> viewWidth_{0};
    std::atomic<int> viewHeight_{0};
};

// The message as the box shows it, one line per wrapped line: wrapped at
// word boundaries at `wrapWidth`, and a piece still wider than `widest` (a
// path or a token without blanks) broken between characters, so that every
// line fits the box.
String BoxLines(const Font& font, const String& message, int wrapWidth, int widest) {
    String shown;
    bool first = true;
    auto append = [&](std::string_view line) {
        if (!first) shown += "\n";
        shown += String(line);
        first = false;
    };
    for (const std::string_view piece : font.WrapText(message, wrapWidth)) {
        if (font.GetTextWidth(piece) <= widest) {
            append(piece);
            continue;
        }
        std::size_t start = 0;
        int pen = 0;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const int advance = font.GetPrefixWidth(piece.substr(i, 1), 1);
            // At least one character a line, however narrow the box.
            if (pen + advance > widest && i > start) {
                append(piece.substr(start, i - start));
                start = i;
                pen = 0;
            }
            pen += advance;
        }
        append(piece.substr(start));
    }
    return shown;
}

}  // namespace

MessageBoxForm::MessageBoxForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, false) {
    zOrder = StandardFormZOrder;
    icon = std::make_shared<BuiltInPicture>("MessageIcon", IconSize, IconPicture);
    messageLabel = std::make_shared<Label>("MessageLabel", 0, 0, std::max(GetWidth() - 20, 0), String(), Label::AlignLeft);
    const int lineHeight = DefaultLineHeight();
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonEntry& entry = ButtonTable[i];
        auto button = std::make_shared<PictureButton>(entry.name, 0, 0, 4 * lineHeight, 3 * lineHeight,
                                                      entry.picture, entry.picture, entry.caption);
        // The buttons are the box's children and go with it; the scoped
        // connections end the slots with the box in any case.
        clickConnections_[std::size_t(i)] =
            button->click.connect([this](std::shared_ptr<Button> clicked) { OnButtonClick(clicked); });
        if (i != AnswerOK) button->Hide();
        buttons[std::size_t(i)] = std::move(button);
    }
    auto area = std::make_shared<MessageArea>();
    area->SetContent(messageLabel);
    messageArea = area;
    AddChild(icon);
    AddChild(messageArea);
    for (const auto& button : buttons) AddChild(button);
    content = std::make_shared<VerticalLayout>();
}

MessageBoxForm::MessageBoxForm() : MessageBoxForm("MessageBox", 0, 0, 0, 0) {}

MessageBoxForm::~MessageBoxForm() = default;

bool MessageBoxForm::HitTest(const MouseEventArgs&) { return !hidden; }

void MessageBoxForm::OnMouseMove(MouseEventArgs& e) {
    Form::OnMouseMove(e);
    e.consumed = true;
}

void MessageBoxForm::OnLeftClick(MouseEventArgs& e) { e.consumed = true; }

void MessageBoxForm::Show(String caption, String message, int type, std::function<void(int)> callback) {
    Log("CAPTION = " + caption, true);
    Log("MESSAGE = " + message, true);
    Log("MBTYPE = " + String(type), true);
    // One Show or press at a time: a Show that ran between another's steps
    // would leave its caption with the other's buttons and callback.
    std::lock_guard<std::mutex> hold(lock_);
    const int guiWidth = GL::ScaledCellWidth, guiHeight = GL::ScaledCellHeight;
    SetTitle(caption);
    title_ = std::move(caption);

    visibleButtons_ = type & AllButtons;
    for (int i = 0; i < ButtonCount; ++i) buttons[std::size_t(i)]->SetHidden(!(visibleButtons_ & (1 << i)));
    FitMessage(message, guiWidth, guiHeight);
    message_ = std::move(message);

    ArrangeHeld();
    messageArea->ScrollToTop();
    CentreOnGui();
    Form::Show(true);
    callback_ = std::move(callback);
}

void MessageBoxForm::ShowMessage(String caption, String message) {
    Show(std::move(caption), std::move(message), ButtonOK, nullptr);
}

void MessageBoxForm::Arrange() {
    std::lock_guard<std::mutex> hold(lock_);
    ArrangeHeld();
}

// The box's size comes from the message, within the GUI: the message takes
// as much room as it needs up to what the GUI leaves beside the icon and
// above the buttons, and scrolls beyond that. The layout then places the
// parts in the size set here.
void MessageBoxForm::FitMessage(const String& message, int guiWidth, int guiHeight) {
    const int lineHeight = DefaultLineHeight();
    const int labelMargins = messageLabel->leftMargin + messageLabel->rightMargin;
    const int besideIcon = IconSize + QuadSpacer->GetWidth();
    const int bar = lineHeight;  // a vertical scroll bar's width
    const int widestForm = guiWidth - Form::GuiEdgeGap, tallestForm = guiHeight - Form::GuiEdgeGap;
    // One unit to spare: the label wraps a line that reaches its width.
    const int widestLine = std::max(widestForm - Form::SideMargins - besideIcon - bar - labelMargins - 1, 1);

    int lineWidth = 0;
    String shown = message;
    if (DefaultFont) {
        shown = BoxLines(*DefaultFont, message, std::min(guiWidth / 2, widestLine), widestLine);
        lineWidth = DefaultFont->GetMaxLineWidth(DefaultFont->SplitLines(shown));
    }
    messageLabel->SetWidth(lineWidth + labelMargins + 1);
    messageLabel->SetText(shown);

    int buttonRow = DefaultSpacer->GetWidth();
    int buttonHeight = 0;
    for (const auto& button : buttons) {
        if (button->hidden) continue;
        buttonRow += button->GetWidth() + DefaultSpacer->GetWidth();
        buttonHeight = std::max(buttonHeight, button->GetHeight());
    }
    const int below = DefaultSpacer->GetHeight() + buttonHeight;
    const int tallestArea = std::max(tallestForm - Form::VerticalMargins - below, IconSize);
    const int labelHeight = messageLabel->GetHeight();
    const bool scrolls = labelHeight > tallestArea;
    const int areaWidth = messageLabel->GetWidth() + (scrolls ? bar : 0);
    const int areaHeight = scrolls ? tallestArea : labelHeight;
    std::static_pointer_cast<MessageArea>(messageArea)->Fit(areaWidth, areaHeight, scrolls);

    const int formWidth = std::max({guiWidth / 4, Form::SideMargins + besideIcon + areaWidth,
                                    Form::SideMargins + buttonRow});
    const int formHeight =
        std::max(InitialHeight, Form::VerticalMargins + std::max(IconSize, areaHeight) + below);
    SetWidth(std::min(formWidth, widestForm));
    SetHeight(std::min(formHeight, tallestForm));
}

// The icon beside the message area, a gap, and the buttons centred below,
// in the size FitMessage gave the form.
void MessageBoxForm::ArrangeHeld() {
    const std::shared_ptr<Control> column = content;
    if (!column) return;
    column->ClearChildren();

    const auto messageRow = std::make_shared<HorizontalLayout>();
    messageRow->AddChild(std::make_shared<FixedSizeLayout>(icon));
    messageRow->AddChild(QuadSpacer);
    messageRow->AddChild(std::make_shared<StretchFullLayout>(messageArea));
    column->AddChild(std::make_shared<StretchFullLayout>(messageRow));
    column->AddChild(DefaultSpacer);

    const auto buttonRow = std::make_shared<HorizontalLayout>();
    buttonRow->AddChild(DefaultSpacer);
    for (const auto& button : buttons) {
        if (button->hidden) continue;
        buttonRow->AddChild(button);
        buttonRow->AddChild(DefaultSpacer);
    }
    column->AddChild(std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal, buttonRow));
    Relayout();
}

void MessageBoxForm::OnButtonClick(const std::shared_ptr<Button>& button) {
    for (int i = 0; i < ButtonCount; ++i)
        if (buttons[std::size_t(i)] == button) return OnButtonClick(i);
}

void MessageBoxForm::OnButtonClick(int answerCode) {
    std::function<void(int)> callback;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Answer code n belongs to the button of bit n.
        const bool valid = answerCode >= 0 && answerCode < ButtonCount;
        if (hidden || !valid || !(visibleButtons_ & (1 << answerCode))) return;
        Hide();
        lastAnswer_ = answerCode;
        callback = callback_;
    }
    if (callback) callback(answerCode);
}

bool MessageBoxForm::IsShown() const { return !hidden; }

String MessageBoxForm::GetTitle() const {
    std::lock_guard<std::mutex> hold(lock_);
    return title_;
}

String MessageBoxForm::GetMessage() const {
    std::lock_guard<std::mutex> hold(lock_);
    return message_;
}

int MessageBoxForm::GetVisibleButtons() const {
    std::lock_guard<std::mutex> hold(lock_);
    return visibleButtons_;
}

int MessageBoxForm::GetLastAnswer() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastAnswer_;
}
