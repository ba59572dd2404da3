// The mouse input thread's steps: raw messages from the queue become mouse
// events, which go to the document. Every mouse handler runs here, on the
// mouse input thread; anything that needs GL is posted from the handlers.
#include "gl/view/Viewport.h"
#include "gui/root/HeadControl.h"
#include "gui/root/MouseInput.h"

namespace {

constexpr int kWaitMilliseconds = 5;

bool IsDrag(std::int32_t type) {
    return type == MouseEventType::LeftDrag || type == MouseEventType::RightDrag ||
           type == MouseEventType::MiddleDrag;
}

// Passive stereo shows the same GUI in both eyes' cells: a position in the
// second cell folds onto the first. A window too narrow for a cell has
// nothing to fold onto.
double FoldIntoCell(double position, std::int32_t cellSize) {
    if (cellSize <= 0) return position;
    while (position > cellSize) position -= cellSize;
    return position;
}

// The event the tree sees after a release or a wheel step: a move at the
// same place with nothing held and nothing moved, the drag flag kept.
void MakeSyntheticMove(MouseEventArgs& e) {
    e.type = MouseEventType::Move;
    e.dx = e.dy = e.dz = 0;
    e.leftButton = e.rightButton = e.middleButton = false;
    e.leftChanged = e.rightChanged = e.middleChanged = false;
}

// Counts the message as handled however the step ends.
class ProcessedCount {
public:
    explicit ProcessedCount(MouseInputState& state) : state_(state) {}
    ~ProcessedCount() { state_.CountProcessed(); }
    ProcessedCount(const ProcessedCount&) = delete;
    ProcessedCount& operator=(const ProcessedCount&) = delete;

private:
    MouseInputState& state_;
};

}  // namespace

void HeadControl::QueueMouseMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
    TheMouseInput().Queue(QueuedMouseMessage{true, message, wParam, lParam});
}

HeadControl::InputThreadHooks HeadControl::MouseInputThreadHooks() {
    return {[](HeadControl&) { MouseInputThread::Start(); }, [](HeadControl&) { MouseInputThread::Stop(); }};
}

void HeadControl::ProcessInput(MouseInputState& state, const std::atomic<bool>& stop) {
    if (stop) return;
    if (!state.WaitForMessage(kWaitMilliseconds)) return;
    if (stop) {
        state.ReturnCount();
        return;
    }
    const std::optional<QueuedMouseMessage> taken = state.TakeFront();
    if (!taken) return;
    const ProcessedCount counted(state);
    const QueuedMouseMessage& message = *taken;
    if (!message.valid) return;
    // Of a run of queued moves only the last counts: a slow handler never
    // lags behind the pointer by more than one move.
    if (message.message == MouseMessage::Move) {
        const std::optional<QueuedMouseMessage> next = state.PeekFront();
        if (next && next->message == MouseMessage::Move) return;
    }

    // The wheel's position arrives in client coordinates like the others.
    MouseEventArgs raw(double(std::uint32_t(message.lParam) & 0xFFFFu),
                       double((std::uint32_t(message.lParam) >> 16) & 0xFFFFu), 0);
    raw.x = FoldIntoCell(raw.x, GL::CellWidth);
    raw.y = FoldIntoCell(raw.y, GL::CellHeight);
    // The buttons as they were when the message was made: sampled later, a
    // quick click's press and release would both read as up.
    raw.leftButton = (message.wParam & MouseMessage::LeftButton) != 0;
    raw.rightButton = (message.wParam & MouseMessage::RightButton) != 0;
    raw.middleButton = (message.wParam & MouseMessage::MiddleButton) != 0;
    // The modifiers likewise: a Ctrl+click whose key is up before this
    // thread gets to it is still a Ctrl+click.
    raw.shiftKey = (message.wParam & MouseMessage::ShiftKey) != 0;
    raw.controlKey = (message.wParam & MouseMessage::ControlKey) != 0;
    raw.altKey = (message.wParam & MouseMessage::AltKey) != 0;
    raw.capsLockKey = (message.wParam & MouseMessage::CapsLockKey) != 0;

    switch (message.message) {
        case MouseMessage::Move:
        case MouseMessage::LeftDown:
        case MouseMessage::RightDown:
        case MouseMessage::MiddleDown: {
            MouseEventArgs e = BuildMouseEvent(raw, state.previous);
            state.previous = e;
            DispatchMouseEvent(state, e);
            return;
        }
        case MouseMessage::LeftUp:
        case MouseMessage::RightUp:
        case MouseMessage::MiddleUp:
        case MouseMessage::Wheel: {
            if (message.message == MouseMessage::Wheel)
                raw.wheel = std::int16_t(message.wParam >> 16) > 0 ? 1 : -1;
            MouseEventArgs e = BuildMouseEvent(raw, state.previous);
            if (message.message == MouseMessage::Wheel) e.type = MouseEventType::Wheel;
            state.previous = e;
            DispatchMouseEvent(state, e);
            state.previous.wheel = 0;
            MakeSyntheticMove(state.previous);
            MouseEventArgs move = state.previous;
            DispatchMouseEvent(state, move);
            return;
        }
        default:
            // Double clicks: their second press arrives as a press of its own.
            return;
    }
}

MouseEventArgs HeadControl::BuildMouseEvent(const MouseEventArgs& raw, const MouseEventArgs& previous) {
    MouseEventArgs e(raw.x, raw.y, raw.z);
    e.dx = raw.x - previous.x;
    e.dy = raw.y - previous.y;
    e.dz = raw.z - previous.z;
    e.leftButton = raw.leftButton;
    e.rightButton = raw.rightButton;
    e.middleButton = raw.middleButton;
    e.leftChanged = raw.leftButton != previous.leftButton;
    e.rightChanged = raw.rightButton != previous.rightButton;
    e.middleChanged = raw.middleButton != previous.middleButton;
    e.wheel = raw.wheel;
    e.shiftKey = raw.shiftKey;
    e.controlKey = raw.controlKey;
    e.altKey = raw.altKey;
    e.capsLockKey = raw.capsLockKey;
    e.consumed = false;
    e.previousType = previous.type;

    const bool l = e.leftButton, r = e.rightButton, m = e.middleButton;
    const bool cl = e.leftChanged, cr = e.rightChanged, cm = e.middleChanged;
    // One button alone released or held, the other two up and unchanged.
    if (!l && cl && !r && !cr && !m && !cm)
        e.type = MouseEventType::LeftRelease;
    else if (!l && !cl && !r && cr && !m && !cm)
        e.type = MouseEventType::RightRelease;
    else if (!l && !cl && !r && !cr && !m && cm)
        e.type = MouseEventType::MiddleRelease;
    else if (l && !cl && !r && !cr && !m && !cm)
        e.type = MouseEventType::LeftDrag;
    else if (!l && !cl && r && !cr && !m && !cm)
        e.type = MouseEventType::RightDrag;
    else if (!l && !cl && !r && !cr && m && !cm)
        e.type = MouseEventType::MiddleDrag;
    else
        e.type = MouseEventType::Move;

    e.wasDrag = IsDrag(e.previousType);
    e.dragStart = IsDrag(e.type) && !e.wasDrag;
    return e;
}

void HeadControl::DispatchMouseEvent(MouseInputState&, MouseEventArgs& e) {
    const ControlPtr document = GetLockedDocument();
    if (!document) return;
    document->PreviewMouseEvent(e);
    document->OnMouseEvent(e);
    if (const auto root = std::dynamic_pointer_cast<HeadControl>(document)) root->AfterMouseEvent(e);
}
