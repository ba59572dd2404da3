#pragma once
// A control that records which handlers ran, with the event each got, and a
// small builder for trees of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/Control.h"
#include "gui/controls/TreeState.h"

namespace guitest {

struct HandlerCall {
    std::string handler;
    MouseEventArgs event;
};

class RecordingControl : public Control {
public:
    using Control::Control;

    std::vector<std::string> Handlers() const {
        std::vector<std::string> names;
        for (const HandlerCall& call : calls) names.push_back(call.handler);
        return names;
    }

    void OnMouseEnter() override { calls.push_back({"Enter", {}}); }
    void OnMouseLeave() override { calls.push_back({"Leave", {}}); }
    void OnMouseMove(MouseEventArgs& e) override { calls.push_back({"Move", e}); }
    void OnLeftClick(MouseEventArgs& e) override { calls.push_back({"LeftClick", e}); }
    void OnRightClick(MouseEventArgs& e) override { calls.push_back({"RightClick", e}); }
    void OnMiddleClick(MouseEventArgs& e) override { calls.push_back({"MiddleClick", e}); }
    void OnLeftDrag(MouseEventArgs& e) override { calls.push_back({"LeftDrag", e}); }
    void OnRightDrag(MouseEventArgs& e) override { calls.push_back({"RightDrag", e}); }
    void OnMiddleDrag(MouseEventArgs& e) override { calls.push_back({"MiddleDrag", e}); }
    void OnMouseWheel(MouseEventArgs& e) override { calls.push_back({"Wheel", e}); }

    std::vector<HandlerCall> calls;
};

// A recording control with its rectangle, added to the parent when given.
inline std::shared_ptr<RecordingControl> Make(const std::string& name, int top, int left, int width, int height,
                                              const std::shared_ptr<Control>& parent = nullptr) {
    auto control = std::make_shared<RecordingControl>(String(name), top, left, width, height);
    if (parent) parent->AddChild(control);
    return control;
}

inline std::vector<std::string> Names(const std::vector<std::shared_ptr<Control>>& controls) {
    std::vector<std::string> names;
    for (const auto& c : controls) names.push_back(c ? std::string(c->name) : std::string("-"));
    return names;
}

// A root "Doc" as the document while the test runs; the tree's global state
// is cleared afterwards.
template <typename Base = ::testing::Test>
class WithDocument : public Base {
protected:
    void SetUp() override { SetLockedDocument(doc); }
    void TearDown() override {
        SetLockedDocument(nullptr);
        Control::SetMouseOver(nullptr);
        Control::SetFocused(nullptr);
    }

    std::shared_ptr<RecordingControl> doc = Make("Doc", 0, 0, 1000, 800);
};

}  // namespace guitest
