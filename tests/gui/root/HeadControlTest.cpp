// The root's own state: the visibility stack and its map operations, hiding
// every child, the standard forms, the input-thread hooks, the open-menu
// source and the save folder.
#include <gtest/gtest.h>

#include <thread>

#include "gl/view/Viewport.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/root/SaveDirectory.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/RecordingDocument.h"

using guitest::Make;

namespace {

class RootState : public ::testing::Test {
protected:
    // Lists the flags in child order. With the three children below, the expected vectors read as
    // A, B, C.
    std::vector<bool> Hidden() const {
        std::vector<bool> flags;
        for (const auto& child : doc->CopyChildren()) flags.push_back(child->hidden);
        return flags;
    }

    std::shared_ptr<guitest::RecordingDocument> doc = std::make_shared<guitest::RecordingDocument>();
    std::shared_ptr<Control> a = Make("A", 0, 0, 10, 10, doc);
    std::shared_ptr<Control> b = Make("B", 0, 0, 10, 10, doc);
    std::shared_ptr<Control> c = Make("C", 0, 0, 10, 10, doc);
};

}  // namespace

TEST_F(RootState, PopVisibilityRestoresTheFlagsWithoutReordering) {
    // The saved state is shown, hidden, shown. Both later changes differ from it for some child,
    // so a pop that skipped either kind of flag would be noticed.
    b->Hide();
    doc->PushVisibility();
    doc->HideAllChildren();
    c->Show(false);
    // Taken after Show and right before the pop, so the comparison covers the pop alone and not
    // what Show may do to the order.
    const auto order = guitest::Names(doc->CopyChildren());
    doc->PopVisibility();
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(guitest::Names(doc->CopyChildren()), order);
    EXPECT_EQ(doc->VisibilityDepth(), 0u);
}

// The first push saves A shown and the second saves A hidden. The pops must therefore give back A
// hidden first and everything shown last; taken in the other order, the first check would fail.
TEST_F(RootState, NestedPushesPopInReverseOrder) {
    doc->PushVisibility();  // all shown
    a->Hide();
    doc->PushVisibility();  // A hidden
    doc->HideAllChildren();
    doc->PopVisibility();
    EXPECT_EQ(Hidden(), (std::vector<bool>{true, false, false}));
    doc->PopVisibility();
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, false}));
}

TEST_F(RootState, EmptyPopDoesNothing) {
    b->Hide();
    doc->PopVisibility();
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(doc->VisibilityDepth(), 0u);
}

TEST_F(RootState, ControlsAddedAfterThePushKeepTheirFlagsAndRemovedOnesAreLeftAlone) {
    doc->PushVisibility();
    doc->RemoveChild(c);
    // The push saved C as shown and C is hidden after its removal. If the pop still applied the
    // saved flag to it, C would come back shown. Late has no saved flag at all and so stays
    // hidden.
    c->Hide();
    auto late = Make("Late", 0, 0, 10, 10, doc);
    late->Hide();
    doc->PopVisibility();
    EXPECT_TRUE(late->hidden);
    EXPECT_TRUE(c->hidden);
}

TEST_F(RootState, VisibilityMapsSaveAndRestoreOnlyTheirControls) {
    HeadControl::VisibilityMap map;
    doc->GetVisibility(map);
    EXPECT_EQ(map.size(), 3u);
    // Takes C out of the saved map. SetVisibility then has no entry for C, so C keeps the hidden
    // flag that HideAllChildren gave it while A and B are shown again.
    map.erase(c);
    doc->HideAllChildren();
    doc->SetVisibility(map);
    EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(doc->VisibilityDepth(), 0u) << "the caller's map is not the stack";
}

TEST_F(RootState, RootCoversTheWindowAndIsHitEverywhere) {
    EXPECT_EQ(std::string(doc->name), "Doc");
    EXPECT_TRUE(doc->drawBackground);
    // The point is far outside a window of ordinary size, on both axes.
    EXPECT_TRUE(doc->HitTest(MouseEventArgs(-5000, 99999, 0)));
}

TEST(RootInitialize, MakesANewMessageBoxEachTime) {
    auto doc = std::make_shared<guitest::RecordingDocument>();
    doc->Initialize();
    const auto first = TheMessageBoxForm;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->IsShown());
    doc->Initialize();
    // Compares the two pointers: the second Initialize replaces the form and does not reuse the
    // earlier one.
    EXPECT_NE(TheMessageBoxForm, first);
}

TEST(RootInitialize, MakesTheRegisteredFormsInTheirPlacesOrderAtTheGuiSize) {
    std::vector<std::pair<int, int>> sizes;
    // Makes a factory that notes the size it was called with and places its control at a quarter
    // of that size. It refers to the local sizes vector, which is why the registrations must be
    // removed before the test ends.
    const auto maker = [&sizes](const char* name) {
        return [&sizes, name](int guiWidth, int guiHeight) -> Control::ControlPtr {
            sizes.emplace_back(guiWidth, guiHeight);
            return std::make_shared<Control>(name, guiHeight / 4, guiWidth / 4, 10, 10);
        };
    };
    // Registered as 7, 2, 4 on purpose, so the expected order of Early before Late can come from
    // the place numbers and not from the order of registration. Registering a null maker at place
    // 4 removes the one put there before.
    HeadControl::RegisterStandardForm(7, maker("Late"));
    HeadControl::RegisterStandardForm(2, maker("Early"));
    HeadControl::RegisterStandardForm(4, maker("Removed"));
    HeadControl::RegisterStandardForm(4, nullptr);
    auto doc = std::make_shared<guitest::RecordingDocument>();
    doc->Initialize();
    // The registrations are static and outlive the document. Left in place, they would be called
    // by a later Initialize, after sizes is gone.
    HeadControl::RegisterStandardForm(7, nullptr);
    HeadControl::RegisterStandardForm(2, nullptr);

    EXPECT_EQ(guitest::Names(doc->CopyChildren()), (std::vector<std::string>{"Early", "Late"}));
    // Two entries, not three: the maker removed from place 4 was not run.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], std::make_pair(int(GL::ScaledCellWidth), int(GL::ScaledCellHeight)));
    EXPECT_EQ(int(doc->CopyChildren()[0]->top), GL::ScaledCellHeight / 4);
}

TEST(RootInputThread, RootStartsItsInputThreadWhenMadeAndStopsItWhenGone) {
    std::vector<std::string> calls;
    // Takes the pair of start and stop hooks. Both refer to the local calls vector, so they are
    // cleared once the root in the inner block has ended. The name check shows that the root's
    // name is usable in both hooks.
    HeadControl::SetInputThreadHooks({[&](HeadControl& root) { calls.push_back("start " + root.name); },
                                      [&](HeadControl& root) { calls.push_back("stop " + root.name); }});
    { auto doc = std::make_shared<guitest::RecordingDocument>(); }
    HeadControl::SetInputThreadHooks({});
    EXPECT_EQ(calls, (std::vector<std::string>{"start Doc", "stop Doc"}));
}

TEST(RootOpenMenu, SourceDecidesTheOpenMenu) {
    EXPECT_EQ(HeadControl::GetOpenMenu(), nullptr) << "no source, no menu";
    auto menu = Make("Menu", 0, 0, 10, 10);
    // The source reads this by reference, so changing it alone changes the result: the source is
    // asked again at the later GetOpenMenu and no earlier answer is kept.
    bool open = true;
    HeadControl::SetOpenMenuSource([&]() -> Control::ControlPtr { return open ? menu : nullptr; });
    EXPECT_EQ(HeadControl::GetOpenMenu(), menu);
    open = false;
    EXPECT_EQ(HeadControl::GetOpenMenu(), nullptr);
    HeadControl::SetOpenMenuSource(nullptr);
}

TEST(SaveDirectory, ReadersSeeTheWholeFolderWhileItChanges) {
    const String first("C:\\Velkora\\Saved"), second("D:\\Elsewhere\\Exports\\Today");
    // Set before the writer starts, so the first read cannot return a folder left from before the
    // test.
    SetSaveDirectory(first);
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) SetSaveDirectory(i % 2 ? first : second);
    });
    // Reads while the other thread swaps between two paths of different length. A read that mixed
    // the two would equal neither.
    for (int i = 0; i < 2000; ++i) {
        const String seen = GetSaveDirectory();
        ASSERT_TRUE(seen == first || seen == second) << seen;
    }
    writer.join();
}
