// The VR scene joined to the desktop document: a page the document
// announces reaches the VR text window and shows it, and a started body
// area reaches the VR hierarchy window (a number without a hierarchy lists
// nothing).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/document/DocumentHooks.h"
#include "app/document/FormMakers.h"
#include "app/document/GLDocument.h"
#include "app/document/HTMLFormRow.h"
#include "app/shell/VRDocumentWiring.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/controls/TreeState.h"
#include "info/hypertext/HTMLForm.h"
#include "info/hypertext/TextControl.h"
#include "info/shared/InfoSlots.h"
#include "support/GLTestWindow.h"
#include "vr/panels/Hierarchy3D.h"
#include "vr/panels/HierarchyWindow3D.h"
#include "vr/panels/Scroller3D.h"
#include "vr/panels/TextWindow3D.h"
#include "vr/scene/VRDocument.h"

TEST(VRDocumentWiring, AnnouncedPagesReachTheTextWindowAndBodyAreasTheHierarchyWindow) {
    testsupport::TestWindow();
    const std::shared_ptr<VRDocument> vrDocument = VRDocument::GetInstance();
    if (!vrDocument->TextWindow) vrDocument->Initialize();
    ASSERT_TRUE(vrDocument->TextWindow);
    ASSERT_TRUE(vrDocument->HierarchyWindow);
    const auto document = std::make_shared<GLDocument>();
    ConnectVRDocument(*document);

    // Pages of their own: the window keeps the pages of earlier runs.
    static int run = 0;
    const String first = "first page " + String(++run), second = "second page " + String(run);
    vrDocument->TextWindow->SetHidden(true);
    document->PageTextReady(first, PageTextOrigin::Server);
    document->PageTextReady(second, PageTextOrigin::Program);
    const std::vector<String> history = vrDocument->TextWindow->GetHistory();
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(std::vector<String>(history.end() - 2, history.end()), (std::vector<String>{first, second}));
    EXPECT_FALSE(vrDocument->TextWindow->IsHidden());

    const DocumentHooks hooks = GetDocumentHooks();
    ASSERT_TRUE(hooks.showVRHierarchy);
    vrDocument->HierarchyWindow->GetScroller()->GetSetter()(0.5f, 0.5f);
    hooks.showVRHierarchy(99);
    EXPECT_EQ(vrDocument->HierarchyWindow->GetHierarchy()->GetSelectedRoot(), nullptr);
    EXPECT_TRUE(vrDocument->HierarchyWindow->GetHierarchy()->GetAtoms().empty());
    EXPECT_EQ(vrDocument->HierarchyWindow->GetScrollFraction(), 0.0f);
    ChangeDocumentHooks([](DocumentHooks& all) { all.showVRHierarchy = nullptr; });
}

// A search's results page is shown from inside a render task, where the
// desktop form builds it at once: the headset's text window hears it too.
TEST(VRDocumentWiring, APageShownFromInsideARenderTaskReachesTheTextWindowAndTheFormBuildsItOnce) {
    testsupport::TestWindow();
    const std::shared_ptr<VRDocument> vrDocument = VRDocument::GetInstance();
    if (!vrDocument->TextWindow) vrDocument->Initialize();
    ASSERT_TRUE(vrDocument->TextWindow);
    const auto document = std::make_shared<GLDocument>();
    const std::shared_ptr<Control> savedRoot = GetLockedDocument();
    SetLockedDocument(document);
    ConnectVRDocument(*document);
    InstallHTMLForm();
    const auto form = std::dynamic_pointer_cast<HTMLForm>(FindFormRow("HTMLForm").make("HTMLForm", 110, 10, 640, 470));
    ASSERT_TRUE(form);
    TheHTMLForm.Set(form);
    RenderTaskQueue::RunAll();

    vrDocument->TextWindow->SetHidden(true);
    static int run = 0;
    const String page = "Your search for brai returned the follow results: \n\n\tLine " + String(++run) + "\n";
    PostShowText(page, "Search");
    RenderTaskQueue::RunAll();
    const std::vector<String> history = vrDocument->TextWindow->GetHistory();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back(), page);
    EXPECT_FALSE(vrDocument->TextWindow->IsHidden());
    EXPECT_EQ(form->textControl->GetPageText(), page);
    EXPECT_FALSE(form->textControl->CopyChildren().empty()) << "built at once, inside the task";
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u) << "and not posted again";

    TheHTMLForm.Set(nullptr);
    SetInfoHooks({});
    SetLockedDocument(savedRoot);
}
