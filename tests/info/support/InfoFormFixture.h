/*
 * Extends the tree fixture with the scene controller and the save, load and information forms,
 * then hands the form's list a small tree under a hidden root. The base SetUp must run first,
 * because it makes the widget root that these forms are attached to. The queue is drained at the
 * end, so work posted while building is done before a test body starts. The static helpers turn
 * lists of structures into uid sets, which lets a test compare what is shown with what it expects
 * regardless of order.
 */
#pragma once
// The information form in the tree's fixture: the scene controller in its
// slot, the shared save and load forms, the form itself in its slot over a
// tree of the fixture's own, and a scratch working directory.
//   root (hidden, 900)
//     Group          no structure (901)
//       Branch       structure (902)
//         Leaf A     structure (903)
//         Leaf B     structure (904)
//     Other          structure (905)
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "anatomy/scene/DataSynk.h"
#include "gl/view/Viewport.h"
#include "gui/files/LoadForm.h"
#include "gui/files/SaveForm.h"
#include "info/infoform/InfoForm.h"
#include "info/support/HierarchyFixture.h"
#include "support/FileText.h"
#include "support/WorkingDirectoryScope.h"

namespace infoformtest {

namespace fs = std::filesystem;

class InfoFormFixture : public hierarchytest::HierarchyFixture {
protected:
    void SetUp() override {
        HierarchyFixture::SetUp();
        scope = std::make_unique<testsupport::WorkingDirectoryScope>();
        // Taken only after the scope exists, so Path() resolves inside the scratch directory.
        folder = fs::path(std::string(WorkingDirectory));
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
        TheSaveForm = std::make_shared<SaveForm>("SaveForm");
        TheLoadForm = std::make_shared<LoadForm>("LoadForm");
        root->AddChild(TheSaveForm);
        root->AddChild(TheLoadForm);
        form = std::make_shared<InfoForm>("InfoForm", 125, 100, 500, 600);
        TheInfoForm.Set(form);
        root->AddChild(form);

        // Parents come before children, because Node() links each new node to the parent pointer
        // it is given. Node names differ from structure names ("Branch node" against "Branch"), so
        // a test can tell which of the two it is reading.
        hidden = Node(900, nullptr, nullptr, "Root");
        group = Node(901, hidden, nullptr, "Group");
        branch = Node(902, group, Structure("Branch"), "Branch node");
        leafA = Node(903, branch, Structure("Leaf A"), "Leaf A node");
        leafB = Node(904, branch, Structure("Leaf B"), "Leaf B node");
        other = Node(905, hidden, Structure("Other"), "Other node");
        // Has no node, so nothing done through the tree should reach it; ShownOfAll() watches it
        // all the same.
        outside = Structure("Outside");
        form->infoList->SetCurrentRoot(hidden);
        RenderTaskQueue::RunAll();
    }
    void TearDown() override {
        // Drained first, while the slots and forms that a posted task might use are still in
        // place.
        RenderTaskQueue::RunAll();
        TheInfoForm.Set(nullptr);
        TheDataSynk.Set(nullptr);
        TheSaveForm.reset();
        TheLoadForm.reset();
        form.reset();
        synk.reset();
        scope.reset();
        HierarchyFixture::TearDown();
    }

    static Element* Structure(const char* name) { return Element::CreateCustom(name); }

    // The structures shown on any side, by uid.
    static std::set<std::int32_t> Shown(std::initializer_list<Element*> among) {
        std::set<std::int32_t> uids;
        // One side is enough: a structure shown on both sides still counts once.
        for (Element* e : among)
            if (e->shownLeft || e->shownRight) uids.insert(e->GetUid());
        return uids;
    }
    std::set<std::int32_t> ShownOfAll() const {
        return Shown({branch->element, leafA->element, leafB->element, other->element, outside});
    }
    static std::set<std::int32_t> Uids(std::initializer_list<Element*> elements) {
        std::set<std::int32_t> uids;
        for (Element* e : elements) uids.insert(e->GetUid());
        return uids;
    }
    std::string Path(const std::string& relative) const { return (folder / relative).string(); }

    std::unique_ptr<testsupport::WorkingDirectoryScope> scope;
    fs::path folder;
    std::shared_ptr<DataSynk> synk;
    std::shared_ptr<InfoForm> form;
    HierarchyNode *hidden = nullptr, *group = nullptr, *branch = nullptr, *leafA = nullptr, *leafB = nullptr,
                  *other = nullptr;
    Element* outside = nullptr;
};

}  // namespace infoformtest
