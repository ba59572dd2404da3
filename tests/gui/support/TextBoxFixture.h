#pragma once
// The fixture of text-box tests: the widget fixture with a memory clipboard,
// the key-state table cleared, and boxes whose edit signals are recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/window/Keyboard.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/TextBox.h"
#include "platform/clipboard/ClipboardBackend.h"
#include "platform/input/VirtualKeys.h"

namespace textboxtest {

// Key codes as OnKey receives them: characters as themselves, key-downs as
// their virtual key + 256.
constexpr int Down(int virtualKey) { return 256 + virtualKey; }
constexpr int kEnd = Down(platform::VK_END);
constexpr int kHome = Down(platform::VK_HOME);
constexpr int kLeft = Down(platform::VK_LEFT);
constexpr int kUp = Down(platform::VK_UP);
constexpr int kRight = Down(platform::VK_RIGHT);
constexpr int kDown = Down(platform::VK_DOWN);
constexpr int kDelete = Down(platform::VK_DELETE);
constexpr int kCtrlA = 1, kCtrlC = 3, kBackspace = 8, kTab = 9, kEnter = 13, kCtrlV = 22, kCtrlX = 24, kCtrlY = 25,
              kCtrlZ = 26, kEscape = 27;

class TextBoxFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        platform::SetClipboardBackend(clipboard);
        Keyboard::Init();
    }
    void TearDown() override {
        Keyboard::Init();
        platform::SetClipboardBackend(nullptr);
        WidgetFixture::TearDown();
    }

    // A box whose edit signals land in `edits`.
    std::shared_ptr<TextBox> Make(bool multiLine, int width = 200) {
        auto box = std::make_shared<TextBox>("Box", 10, 20, width, multiLine);
        box->edit.connect([this, raw = box.get()](std::shared_ptr<TextBox> sender, String text) {
            EXPECT_EQ(sender.get(), raw) << "the edit signal passes the box itself";
            edits.push_back(text);
        });
        return box;
    }

    static void Hold(int virtualKey, bool held) { Keyboard::KeyState[std::size_t(virtualKey)] = held ? 0x80 : 0; }

    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    std::vector<std::string> edits;
};

}  // namespace textboxtest
