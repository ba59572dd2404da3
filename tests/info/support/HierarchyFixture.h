#pragma once
// The structure tree in the widget fixture: a tree control on the stand-in
// document, the message box and the colour form in place, and recording
// hooks in place of the document (the selection, the tumour-mode fields,
// the scene's centring and the structure menu). Trees made here are four
// levels deep, their nodes owned by the fixture.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "anatomy/reference/HierarchyNode.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/colour/ColorForm.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/WidgetFixture.h"
#include "gl/window/Keyboard.h"
#include "info/hierarchy/HierarchyControl.h"
#include "info/hierarchy/HierarchyItemControl.h"
#include "info/hierarchy/HierarchyState.h"
#include "info/hierarchy/NodeFlags.h"
#include "info/shared/InfoSlots.h"
#include "volume/elements/Element.h"

namespace hierarchytest {

class HierarchyFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        Keyboard::Init();
        RenderTaskQueue::RunAll();
        box = std::make_shared<MessageBoxForm>();
        TheMessageBoxForm = box;
        root->AddChild(box);
        colourForm = std::make_shared<ColorForm>("ColorForm", 100, 100, 100, 100);
        TheColorForm = colourForm;
        root->AddChild(colourForm);
        tree = std::make_shared<HierarchyControl>("InfoList", 400, 600);
        root->AddChild(tree);
        SetInfoHooks(RecordingHooks());
        Element::HideAll();
        Element::ClearHighlights(false);
        HoveredHierarchyUid() = 0;
    }
    void TearDown() override {
        RenderTaskQueue::RunAll();
        SetInfoHooks({});
        Keyboard::Init();
        TheMessageBoxForm.reset();
        TheColorForm.reset();
        Element::ClearHighlights(false);
        Element::HideAll();
        WidgetFixture::TearDown();
    }

    InfoHooks RecordingHooks() {
        InfoHooks hooks;
        hooks.setSelectedElement = [this](std::int32_t uid) {
            std::lock_guard hold(lock_);
            selected.push_back(uid);
        };
        hooks.tumorMode = [this] {
            std::lock_guard hold(lock_);
            return tumorMode;
        };
        hooks.goToElement = [this](std::int32_t uid) {
            std::lock_guard hold(lock_);
            centredOn.push_back(uid);
        };
        hooks.makeElementMenu = [this](HierarchyNode* node) -> std::shared_ptr<Menu> {
            std::lock_guard hold(lock_);
            menuAskedFor.push_back(node);
            return nullptr;
        };
        return hooks;
    }

    // A node of the fixture's own tree, attached below its parent.
    HierarchyNode* Node(std::int32_t uid, HierarchyNode* parent, Element* structure, const char* nodeName) {
        nodes_.push_back(std::make_unique<HierarchyNode>(uid, parent ? parent->uid : 0,
                                                         structure ? structure->GetUid() : 0, 0, nodeName));
        HierarchyNode* node = nodes_.back().get();
        node->element = structure;
        if (parent)
            parent->AttachChild(node);
        else
            node->depth = 1;
        return node;
    }

    // The rows of the last build by their display names.
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (const auto& row : tree->GetRows()) names.push_back(row->GetText());
        return names;
    }
    std::shared_ptr<HierarchyItemControl> RowNamed(const std::string& text) const {
        for (const auto& row : tree->GetRows())
            if (row->GetText() == text) return std::static_pointer_cast<HierarchyItemControl>(row);
        return nullptr;
    }

    static void Hold(int key, bool held) { Keyboard::KeyState[key] = held ? 0x80 : 0; }

    std::shared_ptr<MessageBoxForm> box;
    std::shared_ptr<ColorForm> colourForm;
    std::shared_ptr<HierarchyControl> tree;
    InfoHooks::TumorMode tumorMode;
    std::vector<std::int32_t> selected;
    std::vector<std::int32_t> centredOn;
    std::vector<HierarchyNode*> menuAskedFor;

private:
    std::mutex lock_;
    std::vector<std::unique_ptr<HierarchyNode>> nodes_;
};

}  // namespace hierarchytest
