// The root makes the standard forms in the order of their places: the message
// box at its own place among the forms that higher components register.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/root/HeadControl.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/RecordingDocument.h"

// Registers makers under place numbers, lets a document make its forms in Initialize, then checks
// which children came out, in what order, and what size the makers were handed. The registry
// belongs to no object and outlives the document, so entries go in before Initialize and are taken
// out after it.
TEST(StandardForms, RegisteredFormsAreMadeInPlaceOrderAroundTheMessageBoxAtTheGuiSize) {
    std::vector<std::pair<int, int>> sizes;
    const auto maker = [&sizes](const char* name) {
        return [&sizes, name](int guiWidth, int guiHeight) -> Control::ControlPtr {
            sizes.emplace_back(guiWidth, guiHeight);
            return std::make_shared<Control>(name, guiHeight / 4, guiWidth / 4, 10, 10);
        };
    };
    HeadControl::RegisterStandardForm(7, maker("Late"));
    HeadControl::RegisterStandardForm(2, maker("Early"));
    HeadControl::RegisterStandardForm(4, maker("Removed"));
    // A null maker clears place 4, so "Removed" makes no form and sizes ends with two entries.
    HeadControl::RegisterStandardForm(4, nullptr);
    auto doc = std::make_shared<guitest::RecordingDocument>();
    doc->Initialize();
    // The makers refer to the local sizes, so they must be unregistered before it goes.
    HeadControl::RegisterStandardForm(7, nullptr);
    HeadControl::RegisterStandardForm(2, nullptr);

    EXPECT_EQ(guitest::Names(doc->CopyChildren()), (std::vector<std::string>{"Early", "MessageBox", "Late"}));
    EXPECT_EQ(doc->CopyChildren()[1], TheMessageBoxForm);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], std::make_pair(int(GL::ScaledCellWidth), int(GL::ScaledCellHeight)));
    EXPECT_EQ(int(doc->CopyChildren()[0]->top), GL::ScaledCellHeight / 4);
}
