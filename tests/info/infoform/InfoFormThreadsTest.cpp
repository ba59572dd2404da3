// The load and save handlers on the thread that delivers the chosen path,
// while the mouse input thread expands and collapses a row and the main
// thread builds rows: the expanded flags change only under their lock (the
// ThreadSanitizer build checks), and the rows of the last build follow the
// flags as they ended.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "info/support/InfoFormFixture.h"

namespace {

using InfoFormThreads = infoformtest::InfoFormFixture;

}  // namespace

TEST_F(InfoFormThreads, LoadsAndSavesBesideExpandingRowsAndBuildsKeepTheRowsWhole) {
    const std::string path = Path("view.info");
    std::ofstream(path) << "<Document><Synk><VisibilityList/></Synk>"
                           "<HierarchyItems><Item HUID=\"901\"/><Item HUID=\"902\"/></HierarchyItems></Document>";
    std::atomic<int> running{2};
    std::atomic<int> loaded{0};
    std::thread worker([&] {
        for (int i = 0; i < 40; ++i) {
            if (form->AppendInfo(path)) ++loaded;
            form->SaveInfo(Path("saved.info"));
        }
        --running;
    });
    std::thread mouse([&] {
        for (int i = 0; i < 200; ++i) {
            FlipNodeExpanded(branch);
            form->infoList->Rebuild();
        }
        --running;
    });
    while (running > 0) RenderTaskQueue::RunAll();
    worker.join();
    mouse.join();
    RenderTaskQueue::RunAll();
    EXPECT_EQ(loaded, 40);
    // The last build shows the rows the flags give: Group, Branch, its two
    // leaves while it is expanded, Other.
    const std::size_t expected = IsNodeExpanded(group) ? (IsNodeExpanded(branch) ? 5u : 3u) : 2u;
    EXPECT_EQ(form->infoList->GetRows().size(), expected);
}
