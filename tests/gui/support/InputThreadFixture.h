#pragma once
// The fixture of widget tests that go through the real mouse input thread:
// a recording root of 1000 x 800 GUI units as the document (at the GUI
// scale of 100 one window pixel is one GUI unit), raw messages queued while
// the thread is stopped and then handled by it while the test waits. Any
// menu left open is closed afterwards.
#include <cstdint>
#include <memory>
#include <vector>

#include "gl/view/Viewport.h"
#include "gui/root/MouseInput.h"
#include "gui/support/RecordingDocument.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Menu.h"

namespace widgettest {

class InputThreadFixture : public WidgetFixture {
protected:
    struct Message {
        std::uint32_t message;
        std::uint32_t wParam;
        int x, y;
    };

    void SetUp() override {
        WidgetFixture::SetUp();
        MouseInputThread::StopAndJoin();
        TheMouseInput().previous = MouseEventArgs();
        GL::ResizeWindow(1000, 800);
        doc->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(doc);
    }
    void TearDown() override {
        MouseInputThread::StopAndJoin();
        Menu::CloseOpenMenu();
        HeadControl::SetOpenMenuSource(nullptr);
        doc->ClearChildren();
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }

    // Queues the messages (window pixels), lets the thread handle them all
    // and stops it again.
    void Send(const std::vector<Message>& messages) {
        const std::uint64_t target = TheMouseInput().Processed() + messages.size();
        for (const Message& m : messages)
            HeadControl::QueueMouseMessage(m.message, m.wParam, MouseMessage::Position(m.x, m.y));
        MouseInputThread::Start();
        ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
        MouseInputThread::StopAndJoin();
    }
    void ClickAt(int x, int y) {
        Send({{MouseMessage::LeftDown, MouseMessage::LeftButton, x, y}, {MouseMessage::LeftUp, 0, x, y}});
    }
    void RightClickAt(int x, int y) {
        Send({{MouseMessage::RightDown, MouseMessage::RightButton, x, y}, {MouseMessage::RightUp, 0, x, y}});
    }

    std::shared_ptr<guitest::RecordingDocument> doc = std::make_shared<guitest::RecordingDocument>();
};

}  // namespace widgettest
