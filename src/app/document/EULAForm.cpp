/*
 * Shows the agreement's text with two buttons and reports which one was pressed. The constructor
 * builds the fixed layout once; SetText then fills the label column and stores the callback, and
 * can be called again for another text. Both buttons lead to Answer, which takes the callback
 * under the lock and leaves the call to a render task. The lock is needed because SetText and the
 * clicks run on different threads.
 */
#include "app/document/EULAForm.h"

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/layouts/Spacer.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"

namespace {

constexpr int kButtonRowGap = 4;
constexpr int kCentreHorizontally = 16;

}  // namespace

EULAForm::EULAForm(String name, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(name), topValue, leftValue, widthValue, heightValue, false) {
    SetTitle("End User License Agreement");
    labelGroup = std::make_shared<VerticalControlGroup>("LabelGroup", 0, 0, 0, 0, false);
    textArea = std::make_shared<ScrollingControl>("EULAText", 0, 0, widthValue, heightValue);
    textArea->SetContent(labelGroup);
    textArea->Show(false);

    // The buttons scale with the font: a line height of 20 makes them 80 by 60. Without a default
    // font the line height is 0, and so is their size.
    const int line = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    acceptButton = std::make_shared<PictureButton>("Accept", 0, 0, 4 * line, 3 * line, AcceptPicture,
                                                   AcceptPicture, "Accept");
    acceptButton->click.connect([this](const std::shared_ptr<Button>&) { OnAccept(); });
    declineButton = std::make_shared<PictureButton>("Decline", 0, 0, 4 * line, 3 * line, DeclinePicture,
                                                    DeclinePicture, "Decline");
    declineButton->click.connect([this](const std::shared_ptr<Button>&) { OnDecline(); });

    const auto buttonRow = std::make_shared<HorizontalLayout>();
    buttonRow->AddChild(acceptButton);
    buttonRow->AddChild(std::make_shared<Spacer<32, 16>>("Spacing"));
    buttonRow->AddChild(declineButton);
    content = std::make_shared<BottomPriorityLayout>(std::make_shared<StretchFullLayout>(textArea),
                                                     std::make_shared<AlignLayout>(kCentreHorizontally, buttonRow),
                                                     kButtonRowGap);
    // No shared pointer owns the form yet; the layout only adds its children
    // to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();

    resizableLeft = false;
    resizableRight = false;
    resizableTop = false;
    resizableBottom = false;
    movableX = false;
    movableY = false;
}

void EULAForm::SetText(const String& text, std::function<void(int)> callback) {
    Show(true);
    {
        // The lock covers only the exchange of the callback, not the rebuilding of the labels.
        std::lock_guard hold(callbackLock_);
        callback_ = std::move(callback);
    }
    labelGroup->ClearChildren();
    // Without a font the text cannot be split into lines, so the column stays empty while the form
    // and its buttons are still shown.
    if (DefaultFont) {
        int number = 0;
        for (const Font::Text line : DefaultFont->SplitLines(text)) {
            labelGroup->AddItemDirect(std::make_shared<Label>("Label_" + String(++number), 0, 0, 0, String(line),
                                                              Label::AlignLeft));
        }
    }
    Relayout();
}

void EULAForm::OnAccept() { Answer("Accepted EULA", AnswerAccept); }

void EULAForm::OnDecline() { Answer("Declined EULA", AnswerDecline); }

void EULAForm::Answer(const char* taskName, int answer) {
    Hide();
    std::function<void(int)> callback;
    {
        std::lock_guard hold(callbackLock_);
        // Copied, not moved, so the form keeps its callback after an answer. The task owns its
        // copy, and a later SetText cannot change what an answer already given will call.
        callback = callback_;
    }
    // Without a callback there is nobody to answer: the task does nothing.
    RenderTaskQueue::Post(
        [callback = std::move(callback), answer] {
            if (callback) callback(answer);
        },
        taskName);
}
