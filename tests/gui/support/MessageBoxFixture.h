#pragma once
// The fixture of message box tests: the input-thread fixture's document of
// 1000 x 800 GUI units, made up by HeadControl::Initialize, so the box is
// the program's one (TheMessageBoxForm), a child of the document, hidden.
// With helpers to find the shown buttons and their window positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/PictureButtons.h"

namespace messageboxtest {

// A shader compile log of 60 lines, far taller than any GUI.
inline String SixtyLineLog() {
    String log;
    for (int i = 1; i <= 60; ++i)
        log += "0:" + String(i) + "(12): error C1008: undefined variable \"shadowSample\" in line " + String(i) + "\n";
    return log;
}

// A path of 300 characters without a blank, far wider than any GUI.
inline String LongPathWithoutBlanks() {
    String path = "C:\\Viewer\\Saved";
    while (path.size() < 300) path += "\\StudyFolder0123456789";
    return path.Substring(0, 300);
}

// The two messages no GUI can show at their natural size, as test cases.
struct LargeMessage {
    const char* name;
    String (*make)();
    bool scrolls;  // taller than the GUI, not only wider
    friend void PrintTo(const LargeMessage& m, std::ostream* os) { *os << m.name; }
};

inline auto LargeMessages() {
    return ::testing::Values(LargeMessage{"SixtyLines", &SixtyLineLog, true},
                             LargeMessage{"PathOf300Characters", &LongPathWithoutBlanks, false});
}

inline std::string LargeMessageName(const ::testing::TestParamInfo<LargeMessage>& info) { return info.param.name; }

class MessageBoxFixture : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        doc->Initialize();
        box = TheMessageBoxForm;
        ASSERT_TRUE(box);
    }
    void TearDown() override {
        TheMessageBoxForm.reset();
        InputThreadFixture::TearDown();
    }

    // The shown buttons from the left.
    std::vector<std::shared_ptr<PictureButton>> ShownButtons() const {
        std::vector<std::shared_ptr<PictureButton>> shown;
        for (const auto& button : box->buttons)
            if (!button->hidden) shown.push_back(button);
        std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a->left < b->left; });
        return shown;
    }
    std::vector<std::string> ShownButtonNames() const {
        std::vector<std::string> names;
        for (const auto& button : ShownButtons()) names.push_back(button->name);
        return names;
    }
    // The button's centre in window pixels (GUI units at the scale of 100).
    int CentreX(const Control& child) const { return box->left + child.left + child.width / 2; }
    int CentreY(const Control& child) const { return box->top + child.top + child.height / 2; }
    const PictureButton& ButtonOf(int answer) const { return *box->buttons[std::size_t(answer)]; }

    std::shared_ptr<MessageBoxForm> box;
};

}  // namespace messageboxtest
