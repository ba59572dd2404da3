/*
 * Builds a report row from a toggle, two stacked arrow buttons and a label, and turns input on
 * them into signals that carry the row's heading. Initialize has to run once the row is held by a
 * shared pointer, because the handlers it connects take weak references from it. The toggle reads
 * and writes the heading table through a bound accessor, and GetClipboardText asks the same table,
 * so the report text follows the current flag and not the heading copied at construction.
 */
#include "info/report/DiagnosticHeading.h"

#include <map>
#include <mutex>

#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

// Sizes the row's buttons. Without a default font the unit is 16, which gives a toggle of 16 by 16
// and arrows of 8 by 7, so the two stacked arrows (14) stay within the toggle's height.
int LineUnit() { return DefaultFont ? DefaultFont->GetLineHeight() : 16; }

// The toggle binds to the heading's shown flag in the heading table through
// the heading id. A toggle may outlive its row for a moment (the mouse
// thread may still hold it), so the id it reads lives for the run: one cell
// per heading id, never removed.
const std::int32_t* HeadingIdCell(std::int32_t id) {
    static std::mutex lock;
    static std::map<std::int32_t, std::int32_t> cells;  // guarded by lock
    std::lock_guard hold(lock);
    // An id seen before gets its existing cell back. Map nodes do not move on insertion, so the
    // address stays valid after the lock is released.
    return &cells.try_emplace(id, id).first->second;
}

FieldAccessor<bool> HeadingEnabledField(std::int32_t id) {
    // The accessor carries its context as a plain void pointer, hence the const_cast below; both
    // functions cast it back to const and leave the cell unwritten.
    return {[](void* c) { return DiagHeader::IsEnabled(*static_cast<const std::int32_t*>(c)); },
            [](void* c, bool value) { DiagHeader::SetEnabled(*static_cast<const std::int32_t*>(c), value); },
            const_cast<std::int32_t*>(HeadingIdCell(id))};
}

}  // namespace

DiagnosticHeading::HeadingLabel::HeadingLabel(String text, int widthValue)
    : Label("LabelHeading", 0, 0, widthValue, std::move(text), Label::AlignLeft) {}

Color DiagnosticHeading::HeadingLabel::LabelColour() { return IsMouseOver() ? Highlight : Plain; }

void DiagnosticHeading::HeadingLabel::OnDraw() { DrawText(LabelColour()); }

// The label consumes nothing: a click on it is a click on the row.
void DiagnosticHeading::HeadingLabel::OnLeftClick(MouseEventArgs& e) {
    // The row owns the label, so the label refers back weakly to avoid an ownership cycle. Once
    // the row is gone the click does nothing.
    if (const auto r = row.lock()) r->OnLeftClick(e);
}

void DiagnosticHeading::HeadingLabel::OnRightClick(MouseEventArgs& e) {
    if (const auto r = row.lock()) r->OnRightClick(e);
}

DiagnosticHeading::DiagnosticHeading(const DiagHeader& heading)
    : Panel("DiagnosticHeading", 0, 0, 0, 0), clipboardName(heading.name.Trim()), heading_(heading) {
    margin = 0;
    drawBorder = false;
    drawBackground = false;
    clip = false;
}

DiagnosticHeading::~DiagnosticHeading() = default;

void DiagnosticHeading::Initialize() {
    const int u = LineUnit();
    // The row owns the parts whose signals store these handlers; a shared pointer captured in them
    // would keep the row alive for good.
    const std::weak_ptr<DiagnosticHeading> weak = SharedAs<DiagnosticHeading>();
    toggle = std::make_shared<PictureToggleButton>("Enabled", 0, 0, u, u, EnabledOffPicture, EnabledOnPicture, "");
    toggle->Bind(HeadingEnabledField(heading_.id), false);
    // A toggle change raises Clicked with the same argument as a click on the row, so listeners
    // handle both alike.
    toggle->changed.connect([weak](std::shared_ptr<CheckBox>, bool) {
        if (const auto row = weak.lock()) row->Clicked(row->heading_);
    });
    upButton = std::make_shared<UpButton>("Up", 0, 0, u / 2, u / 2 - 1);
    upButton->click.connect([weak](std::shared_ptr<Button>) {
        if (const auto row = weak.lock()) row->MoveUpRequested(row->heading_);
    });
    downButton = std::make_shared<DownButton>("Down", 0, 0, u / 2, u / 2 - 1);
    downButton->click.connect([weak](std::shared_ptr<Button>) {
        if (const auto row = weak.lock()) row->MoveDownRequested(row->heading_);
    });
    // The 20 is added to the measured text width; with no font the label is just 20 wide.
    const int labelWidth = (DefaultFont ? DefaultFont->GetTextWidth(heading_.name) : 0) + 20;
    label = std::make_shared<HeadingLabel>(heading_.name, labelWidth);
    label->row = weak;

    auto arrows = std::make_shared<VerticalLayout>();
    arrows->AddChild(upButton);
    arrows->AddChild(downButton);
    auto layout = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& item : {ControlPtr(toggle), DefaultSpacer, ControlPtr(arrows), DefaultSpacer,
                                   ControlPtr(label)})
        layout->AddChild(item);
    SetContent(layout);
    Relayout();
}

void DiagnosticHeading::SetBounds(int topValue, int leftValue, int widthValue, int) {
    // The panel takes at least its content's preferred height.
    Panel::SetBounds(topValue, leftValue, widthValue, 0);
}

void DiagnosticHeading::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed) return;
    Clicked(heading_);
    e.consumed = true;
}

void DiagnosticHeading::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    const std::weak_ptr<DiagnosticHeading> weak = SharedAs<DiagnosticHeading>();
    // Taking the signal as a member pointer lets one helper serve all four menu items. The row is
    // locked when an item is chosen, so a menu still open after its row was released emits
    // nothing.
    auto emit = [weak](HeadingSignal DiagnosticHeading::*signal) {
        return [weak, signal] {
            if (const auto row = weak.lock()) (row.get()->*signal)(row->heading_);
        };
    };
    auto menu = std::make_shared<Menu>();
    menu->AddItem("Move To Top", emit(&DiagnosticHeading::MoveToTopRequested));
    menu->AddItem("Move Up", emit(&DiagnosticHeading::MoveUpRequested));
    menu->AddItem("Move Down", emit(&DiagnosticHeading::MoveDownRequested));
    menu->AddItem("Move To Bottom", emit(&DiagnosticHeading::MoveToBottomRequested));
    menu->Show(true);
    e.consumed = true;
}

String DiagnosticHeading::GetClipboardText() {
    // Asked of the table at each call. For the name " Brain " an enabled heading gives
    // "\r\nBrain\r\n", a disabled one an empty string.
    if (!DiagHeader::IsEnabled(heading_.id)) return String();
    return "\r\n" + clipboardName + "\r\n";
}
