#include "platform/input/KeyboardState.h"

#include <SDL.h>

#include "platform/input/VirtualKeys.h"

namespace platform {
namespace {

constexpr std::uint8_t kHeld = 0x80;
constexpr std::uint8_t kToggled = 0x01;

struct ScancodeKey {
    SDL_Scancode scancode;
    int virtualKey;
};

// Keys outside the letter, digit and function-key runs, which are mapped by
// arithmetic in VirtualKeyFromScancode.
constexpr ScancodeKey kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},       {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},      {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},         {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},     {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},  {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},     {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},         {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},   {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},   {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},       {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},        {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},             {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},         {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},           {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},         {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102}, {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL},      {SDL_SCANCODE_LSHIFT, VK_LSHIFT},
    {SDL_SCANCODE_LALT, VK_LMENU},          {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL},      {SDL_SCANCODE_RSHIFT, VK_RSHIFT},
    {SDL_SCANCODE_RALT, VK_RMENU},          {SDL_SCANCODE_RGUI, VK_RWIN},
};

// Which keys are down, in the order the window's key events were handed
// out. SDL's own state is read when events are pumped, which is already past
// a press and release that arrived within one pump (scripted input types
// that fast): a key-down handled afterwards would find its key released.
bool g_held[SDL_NUM_SCANCODES] = {};

}  // namespace

void NoteKeyEvent(int scancode, bool down) {
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return;
    g_held[scancode] = down;
}

bool IsScancodeDown(int scancode) {
    return scancode > 0 && scancode < SDL_NUM_SCANCODES && g_held[scancode];
}

void ReleaseAllKeys() {
    for (bool& held : g_held) held = false;
}

int VirtualKeyFromScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL orders the digit row 1..9, 0; the virtual keys run 0..9.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + (scancode - SDL_SCANCODE_F13);
    for (const ScancodeKey& key : kKeys)
        if (key.scancode == scancode) return key.virtualKey;
    return 0;
}

void ReadKeyboardState(KeyStateTable& table) {
    table.fill(0);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (!g_held[scancode]) continue;
        const int vk = VirtualKeyFromScancode(scancode);
        if (vk != 0) table[vk] |= kHeld;
    }
    // The system also reports each modifier under its side-neutral code.
    const auto either = [&](int generic, int left, int right) {
        if ((table[left] | table[right]) & kHeld) table[generic] |= kHeld;
    };
    either(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    either(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    either(VK_MENU, VK_LMENU, VK_RMENU);

    const SDL_Keymod modifiers = SDL_GetModState();
    if (modifiers & KMOD_CAPS) table[VK_CAPITAL] |= kToggled;
    if (modifiers & KMOD_NUM) table[VK_NUMLOCK] |= kToggled;
    if (modifiers & KMOD_SCROLL) table[VK_SCROLL] |= kToggled;
}

}  // namespace platform
