#pragma once
// The document scene with the real mouse input thread stopped between
// runs: a test queues raw window messages, lets the thread handle them all
// and stops it again, so what the handlers did can be read without a race.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "app/document/DocumentSceneFixture.h"
#include "gui/root/MouseInput.h"
#include "gui/root/MouseMessages.h"

namespace documenttest {

struct Message {
    std::uint32_t message;
    std::uint32_t wParam;
    int x, y;
};

class MouseInputScene : public DocumentScene {
protected:
    void SetUp() override {
        DocumentScene::SetUp();
        MouseInputThread::StopAndJoin();
        TheMouseInput().previous = MouseEventArgs();
        Control::SetMouseOver(nullptr);
    }
    void TearDown() override {
        MouseInputThread::StopAndJoin();
        DocumentScene::TearDown();
    }

    // Queues the messages, lets the thread handle them all and stops it.
    static void Run(std::initializer_list<Message> messages) {
        const std::uint64_t target = TheMouseInput().Processed() + messages.size();
        for (const Message& m : messages)
            HeadControl::QueueMouseMessage(m.message, m.wParam, MouseMessage::Position(m.x, m.y));
        MouseInputThread::Start();
        ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000)) << "the thread handled every message";
        MouseInputThread::StopAndJoin();
    }
};

}  // namespace documenttest
