#include "gui/forms/MessageBoxForm.h"

#include <algorithm>

#include "foundation/logging/Log.h"
#include "gl/textures/TextureManager.h"
#include "gl/view/Viewport.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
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
        if (picture_) DrawControlPicture(*picture_, *picture_, false, 0, GetWidth(), GetHeight());
    }

private:
    std::unique_ptr<TextureHandle> picture_;
};

}  // namespace

MessageBoxForm::MessageBoxForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, false) {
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
    AddChild(icon);
    AddChild(messageLabel);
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
    const int guiWidth = GL::ScaledCellWidth;
    SetWidth(guiWidth / 4);
    SetHeight(InitialHeight);
    SetTitle(caption);
    title_ = std::move(caption);

    // The label is as wide as the widest wrapped line plus its own margins,
    // so that it wraps the text into exactly these lines again.
    if (DefaultFont) {
        const Font::Lines lines = DefaultFont->WrapText(message, guiWidth / 2);
        messageLabel->SetWidth(DefaultFont->GetMaxLineWidth(lines) + messageLabel->leftMargin +
                               messageLabel->rightMargin);
    }
    messageLabel->SetText(message);
    message_ = std::move(message);

    visibleButtons_ = type & AllButtons;
    for (int i = 0; i < ButtonCount; ++i) buttons[std::size_t(i)]->SetHidden(!(visibleButtons_ & (1 << i)));
    ArrangeHeld();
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

// The message row keeps its size (the label's lines, the icon's height), so
// the form grows around the whole message and the buttons always find room
// below it.
void MessageBoxForm::ArrangeHeld() {
    const std::shared_ptr<Control> column = content;
    if (!column) return;
    column->ClearChildren();

    const auto messageRow = std::make_shared<HorizontalLayout>();
    messageRow->AddChild(std::make_shared<FixedSizeLayout>(icon));
    messageRow->AddChild(QuadSpacer);
    messageRow->AddChild(std::make_shared<FixedSizeLayout>(messageLabel));
    column->AddChild(std::make_shared<FixedHeightLayout>(messageRow));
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
