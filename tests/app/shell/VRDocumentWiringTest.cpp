// The VR scene joined to the desktop document: a page the document
// announces reaches the VR text window and shows it, and a started body
// area reaches the VR hierarchy window (a number without a hierarchy lists
// nothing).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/document/DocumentHooks.h"
#include "app/document/GLDocument.h"
#include "app/shell/VRDocumentWiring.h"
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

    vrDocument->TextWindow->SetHidden(true);
    document->PageTextReady(String("first page"), PageTextOrigin::Server);
    document->PageTextReady(String("second page"), PageTextOrigin::Program);
    EXPECT_EQ(vrDocument->TextWindow->GetHistory(), (std::vector<String>{"first page", "second page"}));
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
