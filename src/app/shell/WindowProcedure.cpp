/*
 * Takes each window message, refreshes the key state if it concerns a key, and then sends it one
 * of three ways. Mouse messages are queued for another thread, dropped files become a task on the
 * OpenGL worker, and the rest is handled here before the call returns. Closing only clears the
 * running flag that the main loop watches, so no teardown happens inside a message.
 */
#include "app/shell/WindowProcedure.h"

#include <memory>
#include <vector>

#include "app/document/GLDocument.h"
#include "app/shell/WindowTimers.h"
#include "app/state/AppState.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/Viewport.h"
#include "gl/window/Keyboard.h"
#include "gl/window/WindowState.h"
#include "gui/controls/Control.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/CaretBlink.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/root/HeadControl.h"
#include "gui/root/MouseMessages.h"
#include "platform/input/VirtualKeys.h"
#include "server/connection/ServerInterface.h"

namespace {

namespace Id = platform::WindowMessageId;

constexpr int kF4 = platform::VK_F1 + 3;

bool IsKeyMessage(std::uint32_t message) {
    return message == Id::KeyDown || message == Id::KeyUp || message == Id::Char || message == Id::SysKeyDown ||
           message == Id::SysKeyUp;
}

// Print Screen requests a screenshot. Only the window with the keyboard
// sees the key here; Alt+Print Screen arrives as a system key and is left
// alone.
void KeyboardHook(const platform::WindowMessage& message) {
    if (message.message == Id::KeyDown && message.wParam == platform::VK_SNAPSHOT) GL::ScreenshotRequested = true;
}

// Right and middle double clicks are not the mouse input thread's.
void QueueMouse(const platform::WindowMessage& message) {
    // These are dropped here, yet the caller still treats them as handled, since they lie in the
    // mouse range.
    if (message.message == MouseMessage::RightDoubleClick || message.message == MouseMessage::MiddleDoubleClick)
        return;
    const std::shared_ptr<Control> document = GetLockedDocument();
    // The locked document may be absent during start-up; mouse messages are then discarded, not
    // kept for later.
    if (!document || document->name != "Doc") return;
    HeadControl::QueueMouseMessage(message.message, message.wParam, message.lParam);
}

bool IsModifierKey(int virtualKey) {
    // The range from VK_SHIFT to VK_MENU covers Shift, Ctrl and Alt, whose codes are consecutive.
    return (virtualKey >= platform::VK_SHIFT && virtualKey <= platform::VK_MENU) || virtualKey == platform::VK_LMENU ||
           virtualKey == platform::VK_RMENU;
}

void KeyDown(const platform::WindowMessage& message) {
    const int virtualKey = int(message.wParam);
    // The offset keeps virtual keys apart from characters: the Left key, 37, arrives as 293, while
    // a typed percent sign arrives as 37. The control's answer is ignored, so a hot key fires even
    // if the control used the key.
    if (const std::shared_ptr<Control> focused = Control::GetFocused())
        static_cast<void>(focused->OnKey(virtualKey + 256));
    if (!IsModifierKey(virtualKey)) HotkeyManager::Instance()->OnKeyDown(virtualKey);
    // What the system's default processing does with Alt+F4: close.
    if (message.message == Id::SysKeyDown && virtualKey == kF4)
        WndProc(platform::WindowMessage{Id::Close, 0, 0, {}});
}

void Character(const platform::WindowMessage& message) {
    // Codes from 256 up would be taken for virtual keys by the focused control, so they are
    // dropped.
    if (message.wParam >= 256) return;
    if (const std::shared_ptr<Control> focused = Control::GetFocused())
        static_cast<void>(focused->OnKey(int(message.wParam)));
}

void Resize(const platform::WindowMessage& message) {
    // The low 16 bits are the width and the high 16 the height: 0x02D00500 gives 1280 by 720. The
    // unsigned type keeps the shift from spreading a sign bit into the height.
    const auto parameter = std::uint32_t(message.lParam);
    GL::ResizeWindow(std::int32_t(parameter & 0xFFFFu), std::int32_t(parameter >> 16));
    // The viewport is resized first, so the document lays itself out against the new size.
    if (PrimaryDocument) PrimaryDocument->Relayout();
}

void Timer(const platform::WindowMessage& message) {
    if (message.wParam == kKeepAliveTimer) {
        if (HasServerInterface()) static_cast<void>(ServerInterface::KeepAlive());
    } else if (message.wParam == kCaretTimer) {
        CaretVisible = !CaretVisible.load();
    }
}

// The document's slots for dropped files run on the OpenGL worker, one task
// per drop.
void DropFiles(const platform::WindowMessage& message) {
    // The task runs later on another thread, so it owns its copy of the names and looks the
    // document up again when it runs.
    std::vector<String> files(message.files.begin(), message.files.end());
    PostGLTask("DragDropFilesEvent", [files = std::move(files)] {
        if (const std::shared_ptr<GLDocument> document = GetDocument()) document->FilesDropped(files);
    });
}

}  // namespace

void WndProc(const platform::WindowMessage& message) {
    // The key state follows every key message before anything reads it.
    if (IsKeyMessage(message.message)) Keyboard::Refresh();
    KeyboardHook(message);

    const std::uint32_t id = message.message;
    if (id >= Id::FirstMouse && id <= Id::LastMouse) {
        QueueMouse(message);
        return;
    }
    switch (id) {
        case Id::Close:
            // With the list emptied, no further timer messages come due while the loop winds down.
            StopTimers();
            AppRunning = false;
            return;
        case Id::Quit:
            AppRunning = false;
            return;
        case Id::Size:
            Resize(message);
            return;
        case Id::KeyDown:
        case Id::SysKeyDown:
            KeyDown(message);
            return;
        case Id::Char:
            Character(message);
            return;
        case Id::Timer:
            Timer(message);
            return;
        case Id::DropFiles:
            DropFiles(message);
            return;
        default:
            return;
    }
}
