#include "platform/window/WindowEventTranslator.h"

#include <SDL.h>

#include "platform/input/KeyboardState.h"
#include "platform/input/VirtualKeys.h"

namespace platform {
namespace {

constexpr int kWheelNotch = 120;
// A button's up and double-click messages after its down message.
constexpr std::uint32_t kUpOffset = 1;
constexpr std::uint32_t kDoubleClickOffset = 2;

WindowMessage Message(std::uint32_t id, std::uint32_t wParam = 0, std::int32_t lParam = 0) {
    WindowMessage message;
    message.message = id;
    message.wParam = wParam;
    message.lParam = lParam;
    return message;
}

std::int32_t Position(int x, int y) {
    return std::int32_t((std::uint32_t(y) & 0xFFFFu) << 16 | (std::uint32_t(x) & 0xFFFFu));
}

// Key messages name a modifier by its side-neutral key; the key state keeps
// both sides as well.
int MessageKey(int virtualKey) {
    switch (virtualKey) {
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU:
            return VK_MENU;
        default:
            return virtualKey;
    }
}

// The control characters a key-down gives, for which SDL sends no text:
// 0 when the key gives none (or an ordinary character, which arrives as
// text).
std::uint32_t ControlCharacter(int virtualKey, Uint16 modifiers) {
    if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && virtualKey >= 'A' && virtualKey <= 'Z')
        return std::uint32_t(virtualKey - 'A' + 1);
    switch (virtualKey) {
        case VK_BACK:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
            return std::uint32_t(virtualKey);
        default:
            return 0;
    }
}

std::uint32_t ButtonBit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseKeys::Left;
        case SDL_BUTTON_RIGHT:
            return MouseKeys::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseKeys::Middle;
        default:
            return 0;
    }
}

std::uint32_t ButtonBits(Uint32 sdlState) {
    std::uint32_t bits = 0;
    if (sdlState & SDL_BUTTON_LMASK) bits |= MouseKeys::Left;
    if (sdlState & SDL_BUTTON_RMASK) bits |= MouseKeys::Right;
    if (sdlState & SDL_BUTTON_MMASK) bits |= MouseKeys::Middle;
    return bits;
}

// The modifiers as the key events noted so far leave them, for the mouse
// messages: a mouse event is translated after the key events before it and
// before those after it, so the bits are the keys of its own moment.
std::uint32_t ModifierBits() {
    std::uint32_t bits = 0;
    if (IsScancodeDown(SDL_SCANCODE_LSHIFT) || IsScancodeDown(SDL_SCANCODE_RSHIFT)) bits |= MouseKeys::Shift;
    if (IsScancodeDown(SDL_SCANCODE_LCTRL) || IsScancodeDown(SDL_SCANCODE_RCTRL)) bits |= MouseKeys::Control;
    if (IsScancodeDown(SDL_SCANCODE_LALT) || IsScancodeDown(SDL_SCANCODE_RALT)) bits |= MouseKeys::Alt;
    if (IsScancodeDown(SDL_SCANCODE_CAPSLOCK)) bits |= MouseKeys::CapsLock;
    return bits;
}

// The down message of the left, right or middle button; its up and
// double-click messages follow it.
std::uint32_t ButtonDownMessage(std::uint32_t bit) {
    return bit == MouseKeys::Left    ? WindowMessageId::LeftButtonDown
           : bit == MouseKeys::Right ? WindowMessageId::RightButtonDown
                                     : WindowMessageId::MiddleButtonDown;
}

}  // namespace

std::vector<std::uint32_t> LatinCharacters(const char* utf8) {
    std::vector<std::uint32_t> codes;
    const auto* byte = reinterpret_cast<const unsigned char*>(utf8);
    while (byte && *byte) {
        const unsigned char lead = *byte++;
        int following = 0;
        std::uint32_t code = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            following = 3;
            code = lead & 0x07u;
        } else if (lead >= 0xE0) {
            following = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xC0) {
            following = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0x80) {
            continue;  // a continuation byte without its lead
        }
        bool whole = true;
        for (int i = 0; i < following; ++i) {
            if ((*byte & 0xC0u) != 0x80u) {
                whole = false;
                break;
            }
            code = code << 6 | (*byte++ & 0x3Fu);
        }
        if (whole && code < 256) codes.push_back(code);
    }
    return codes;
}

void WindowEventTranslator::Translate(const SDL_Event& event, std::deque<WindowMessage>& out) {
    const std::size_t before = out.size();
    switch (event.type) {
        case SDL_QUIT:
            out.push_back(Message(WindowMessageId::Quit));
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) out.push_back(Message(WindowMessageId::Close));
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                out.push_back(Message(WindowMessageId::Size, 0, Position(event.window.data1, event.window.data2)));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(event, out);
            break;
        case SDL_TEXTINPUT:
            for (std::uint32_t code : LatinCharacters(event.text.text))
                out.push_back(Message(WindowMessageId::Char, code, 1));
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            TranslateMouse(event, out);
            break;
        case SDL_DROPBEGIN:
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPCOMPLETE:
            TranslateDrop(event, out);
            break;
        default:
            break;
    }
    if (out.size() == before) out.push_back(Message(WindowMessageId::None));
}

void WindowEventTranslator::TranslateKey(const SDL_Event& event, std::deque<WindowMessage>& out) {
    const bool down = event.type == SDL_KEYDOWN;
    const int scancode = int(event.key.keysym.scancode);
    NoteKeyEvent(scancode, down);
    const int virtualKey = VirtualKeyFromScancode(scancode);
    if (virtualKey == 0) return;
    const int key = MessageKey(virtualKey);
    const Uint16 modifiers = event.key.keysym.mod;
    // Alt itself and any key with Alt held are "system" keys.
    const bool system = key == VK_MENU || (modifiers & KMOD_ALT) != 0;
    std::int32_t lParam = 1 | std::int32_t((std::uint32_t(scancode) & 0xFFu) << 16);
    if (down && event.key.repeat) lParam |= kKeyRepeatBit;
    if (!down) lParam |= std::int32_t(kKeyReleaseBit | std::uint32_t(kKeyRepeatBit));
    const std::uint32_t id = down ? (system ? WindowMessageId::SysKeyDown : WindowMessageId::KeyDown)
                                  : (system ? WindowMessageId::SysKeyUp : WindowMessageId::KeyUp);
    out.push_back(Message(id, std::uint32_t(key), lParam));
    if (!down || system) return;
    if (const std::uint32_t character = ControlCharacter(key, modifiers))
        out.push_back(Message(WindowMessageId::Char, character, lParam));
}

void WindowEventTranslator::TranslateMouse(const SDL_Event& event, std::deque<WindowMessage>& out) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            buttons_ = ButtonBits(event.motion.state);
            out.push_back(Message(WindowMessageId::MouseMove, buttons_ | ModifierBits(), Position(event.motion.x, event.motion.y)));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const std::uint32_t bit = ButtonBit(event.button.button);
            if (bit == 0) return;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (down)
                buttons_ |= bit;
            else
                buttons_ &= ~bit;
            const std::uint32_t wParam = buttons_ | ModifierBits();
            const std::int32_t lParam = Position(event.button.x, event.button.y);
            const std::uint32_t downMessage = ButtonDownMessage(bit);
            if (!down) {
                out.push_back(Message(downMessage + kUpOffset, wParam, lParam));
                return;
            }
            // Every press is a press, the second of a double click too: the
            // GUI builds its clicks from presses and releases and leaves
            // the double-click message alone. That message follows the
            // press of every second quick click, for whoever wants to know.
            out.push_back(Message(downMessage, wParam, lParam));
            if (event.button.clicks >= 2 && event.button.clicks % 2 == 0)
                out.push_back(Message(downMessage + kDoubleClickOffset, wParam, lParam));
            return;
        }
        case SDL_MOUSEWHEEL: {
            int step = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) step = -step;
            if (step == 0) return;
            const std::uint32_t wParam =
                (std::uint32_t(step * kWheelNotch) & 0xFFFFu) << 16 | buttons_ | ModifierBits();
            out.push_back(Message(WindowMessageId::MouseWheel, wParam, Position(event.wheel.mouseX, event.wheel.mouseY)));
            return;
        }
        default:
            return;
    }
}

void WindowEventTranslator::TranslateDrop(const SDL_Event& event, std::deque<WindowMessage>& out) {
    switch (event.type) {
        case SDL_DROPBEGIN:
            dropped_.clear();
            return;
        case SDL_DROPFILE:
            // The whole path, however long: a path cut to some buffer's size
            // names a different file, or none.
            if (event.drop.file) dropped_.emplace_back(event.drop.file);
            SDL_free(event.drop.file);
            return;
        case SDL_DROPTEXT:
            SDL_free(event.drop.file);
            return;
        case SDL_DROPCOMPLETE: {
            WindowMessage message = Message(WindowMessageId::DropFiles);
            message.files.swap(dropped_);
            out.push_back(std::move(message));
            return;
        }
        default:
            return;
    }
}

}  // namespace platform
