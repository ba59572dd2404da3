/*
 * Loads a body area's structure tree, keeps a second tree of the runtime objects, and turns the
 * expanded nodes of both into rows. A load picks the root, resets visibility and expansion,
 * applies the tumour settings and asks for a rebuild; expansion changes and element group changes
 * also end in a rebuild request. The requests are render tasks that hold the control weakly, so
 * one that runs after the control is gone does nothing. The build holds the runtime-object lock
 * while it takes the expansion lock; code that needs both must keep that order.
 */
#include "info/hierarchy/HierarchyControl.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <utility>

#include <tinyxml2.h>

#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/HierarchyNode.h"
#include "anatomy/reference/ReferenceDataFile.h"
#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/HR.h"
#include "info/hierarchy/ExpandedItems.h"
#include "info/hierarchy/HierarchyItemControl.h"
#include "info/hierarchy/HierarchyList.h"
#include "info/hierarchy/HierarchyState.h"
#include "info/hierarchy/NodeFlags.h"
#include "info/shared/InfoSlots.h"
#include "volume/bodyarea/TumorStages.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/elements/ElementGroupMap.h"
#include "volume/elements/ElementSignals.h"

namespace {

// What the runtime-object update reads of one group, taken while the group
// map is locked so that no group is destroyed meanwhile.
struct GroupRecord {
    String name;
    Element* own = nullptr;
    // Listed as the first child of the group's branch when it is set.
    Element* root = nullptr;
    ElementGroup::MemberMap members;
};

// A tumour-stage side rule as a visibility change with the signal; one that
// names no side changes nothing.
Element::VisibilityChange ShowSides(const TumorSides& sides) {
    Element::VisibilityChange change;
    change.emit = true;
    if (sides.sited) {
        change.left = sides.left;
        change.right = sides.right;
    }
    return change;
}

}  // namespace

HierarchyControl::HierarchyControl(String controlName, int widthValue, int heightValue)
    : Panel(std::move(controlName), 0, 0, widthValue, heightValue),
      itemLayout_(std::make_shared<VerticalLayout>()) {
    drawBorder = false;
    drawBackground = false;
    clip = false;
    margin = 0;
    // The slots run on the emitting thread; they only post, reaching the
    // control through its shared owner, which exists by the time anything
    // emits.
    changedConnection_ = HierarchyChanged().connect([this] { Rebuild(); });
    groupConnection_ = ElementGroupChanged().connect([this](ElementGroup*) {
        const std::weak_ptr<Control> weak = weak_from_this();
        RenderTaskQueue::PostOrReplace(
            [weak] {
                if (const auto self = std::dynamic_pointer_cast<HierarchyControl>(weak.lock()))
                    self->DoUpdateCustomHierarchy();
            },
            CustomUpdateTaskName);
    });
}

HierarchyControl::~HierarchyControl() = default;

// Entering or leaving the tree itself forgets the hovered row, so the next row entered sets its
// highlight anew.
void HierarchyControl::OnMouseEnter() { HoveredHierarchyUid() = 0; }

void HierarchyControl::OnMouseLeave() { HoveredHierarchyUid() = 0; }

int HierarchyControl::GetHeight() {
    // Any negative value means no build has run yet; 0 is a real height, set by a build without a
    // root.
    const int rows = rowsHeight_;
    return rows < 0 ? int(height) : rows;
}

void HierarchyControl::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    Panel::SetBounds(topValue, leftValue, widthValue, std::max(heightValue, int(rowsHeight_)));
}

// The caller's copy keeps this tree alive even after an update has put a new one in its place.
std::shared_ptr<const CustomHierarchy> HierarchyControl::GetCustomHierarchy() const {
    std::lock_guard hold(lock_);
    return customRoot_;
}

std::vector<std::int32_t> HierarchyControl::GetBodyAreaList() const {
    std::lock_guard hold(listLock_);
    return bodyAreas_;
}

std::vector<std::shared_ptr<Control>> HierarchyControl::GetRows() const { return rows_; }

// The form is held by a local copy while it shows the message; without a form the message is
// dropped.
void HierarchyControl::ShowLoadMessage(const char* text) {
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(LoadCaption, text);
}

void HierarchyControl::LoadHierarchy(std::int32_t n) {
    if (IsInfoFormDisabled()) return;
    const String listPath = HierarchyListPath();
    if (!FileExists(listPath)) {
        ShowLoadMessage("Unable to load the file containing the hierarchy list.");
        return;
    }
    // Read again on every load: the file may have changed since.
    const std::vector<std::uint8_t> bytes = ReadFileBytes(listPath);
    // Entry 0 is a placeholder, so n counts the file's entries from 1: if the file lists 20 and
    // 27, the list is {0, 20, 27} and n = 2 selects 27.
    std::vector<std::int32_t> list{0};
    for (std::int32_t entry : ReadHierarchyList(String(std::string(bytes.begin(), bytes.end()))))
        list.push_back(entry);
    {
        std::lock_guard hold(listLock_);
        bodyAreas_ = list;
    }
    if (!FileExists(HierarchiesPath())) {
        ShowLoadMessage("Unable to load the file containing the hierarchy.");
        return;
    }
    LoadHierarchies();
    HierarchyNode* fullTree = GetHierarchyRoot();
    if (!fullTree) {
        ShowLoadMessage("Unable to load the hierarchies.");
        return;
    }
    // Number 0 only refreshes the list and the hierarchies; the tree shown stays as it is.
    if (n == 0) return;
    // A negative number would index before the list: refused like one past
    // its end.
    if (n < 0 || static_cast<std::size_t>(n) >= list.size()) {
        ShowLoadMessage("Unable to load the list of body areas hierarchies.");
        return;
    }
    HierarchyNode* root = fullTree->Find(list[static_cast<std::size_t>(n)]);
    currentRoot_ = root;
    // The rows shown stay until the next rebuild, which then shows none.
    if (!root) return;
    // The order matters: the reset hides every structure of the tree, so the tumour stage must
    // show its sides afterwards. The rebuild is asked for last, when the expansion flags are
    // final.
    Reset();
    ApplyTumorMode();
    Rebuild();
}

void HierarchyControl::ApplyTumorMode() {
    const InfoHooks hooks = GetInfoHooks();
    if (!hooks.tumorMode) return;
    const InfoHooks::TumorMode mode = hooks.tumorMode();
    // Orientation -1 or risk uid 0 means there is no tumour to apply, and the tree stays as the
    // reset left it.
    if (mode.orientation == -1 || mode.riskUid == 0) return;
    const TumorStage stage = LookUpTumorStage(mode.riskUid);
    // One visibility change per spread entry, each with its own signal; the stage is looked up by
    // the risk uid and the sides depend on the orientation.
    for (const TumorSpread& status : stage.spread)
        Element::SetVisible(Element::FindOrCreate(status.uid), ShowSides(SpreadSides(mode.orientation, status)));
    if (mode.targetUid > 0) {
        // The affected structure on the tumour's own side: a "Left" tumour
        // ticks the structure's LeftCheck, as its overlay lies under "L".
        const TumorSides target = TargetSides(mode.orientation);
        Element::SetVisible(Element::FindOrCreate(mode.targetUid),
                            {.left = target.left, .right = target.right, .emit = true});
        if (hooks.goToElement) hooks.goToElement(mode.targetUid);
    }
    if (HierarchyNode* root = currentRoot_) {
        std::lock_guard hold(NodeExpansionLock());
        root->CollapseAll();
        root->MatchesFilter(INT_MIN);
    }
}

// Hides both sides of every structure, then sets the expansion under its lock. The visibility
// signal goes out once, after the lock is released, so its slots may take that lock themselves.
void HierarchyControl::Reset() {
    HierarchyNode* root = currentRoot_;
    if (!root) return;
    root->SetVisibleRecursive(true, true, false, false, true);
    {
        std::lock_guard hold(NodeExpansionLock());
        root->CollapseAll();
        root->ExpandToDepth(root->depth);
    }
    ElementVisibilityChanged()();
}

void HierarchyControl::HideStructures() {
    HierarchyNode* root = currentRoot_;
    if (!root) return;
    root->SetVisibleRecursive(true, true, false, false, true);
    ElementVisibilityChanged()();
}

void HierarchyControl::Rebuild() {
    // The task carries a weak pointer, so a queued rebuild neither keeps the control alive nor
    // runs on a destroyed one.
    const std::weak_ptr<Control> weak = weak_from_this();
    RenderTaskQueue::PostOrReplace(
        [weak] {
            if (const auto self = std::dynamic_pointer_cast<HierarchyControl>(weak.lock())) self->BuildRows();
        },
        RebuildTaskName);
}

void HierarchyControl::BuildRows() {
    ++builds_;
    // The old rows leave the layout, the panel and the list before new ones are made; a row left
    // in any of them would stay alive beside its replacement.
    itemLayout_->ClearChildren();
    ClearChildren();
    rows_.clear();
    HierarchyNode* root = currentRoot_;
    // Without a body area nothing is shown, the runtime objects included, and the height becomes 0
    // rather than "not built".
    if (!root) {
        rowsHeight_ = 0;
        return;
    }
    {
        std::lock_guard hold(NodeExpansionLock());
        // The root gets no row, so nobody could open it by a click; collapsed, it would hide the
        // whole tree.
        SetNodeExpanded(root, true);
        AddItemsOwned(root, root, nullptr);
    }
    const int lineHeight = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    itemLayout_->AddChild(
        std::make_shared<FixedHeightLayout>(std::make_shared<HR>("HR", 0, 0, int(width), lineHeight / 2)));
    {
        std::lock_guard hold(lock_);
        std::lock_guard expansion(NodeExpansionLock());
        // The tree is handed over as owner too, so each row keeps its nodes alive when a later
        // update replaces the tree.
        if (customRoot_) AddItemsOwned(customRoot_->root, customRoot_->root, customRoot_);
    }
    Relayout();
    const ControlPtr self = SharedFromThis();
    itemLayout_->AddToParent(self);
    itemLayout_->SetBounds(0, 0, int(width), itemLayout_->GetHeight());
    // Stored before the form is laid out again, because GetHeight and SetBounds answer from this
    // value.
    rowsHeight_ = itemLayout_->GetHeight();
    // The information form's scroller measures the tree anew.
    if (const ControlPtr form = TheInfoForm.Get()) form->Relayout();
}

// Takes the expansion lock for its caller. BuildRows already holds it and therefore calls
// AddItemsOwned directly.
void HierarchyControl::AddItems(HierarchyNode* base, HierarchyNode* node) {
    std::lock_guard hold(NodeExpansionLock());
    AddItemsOwned(base, node, nullptr);
}

// Walks the subtree depth first, so each row is followed by the rows of its open children. The
// caller holds the expansion lock. A null owner is for trees that outlive the rows without their
// help.
void HierarchyControl::AddItemsOwned(HierarchyNode* base, HierarchyNode* node,
                                     const std::shared_ptr<const void>& owner) {
    if (!node || !base) return;
    if (node != base) {
        auto row = std::make_shared<HierarchyItemControl>("HierarchyItemControl");
        row->treeOwner = owner;
        row->Initialize(node, base->depth);
        row->SetTree(std::static_pointer_cast<HierarchyControl>(SharedFromThis()));
        rows_.push_back(row);
        itemLayout_->AddChild(std::make_shared<FixedHeightLayout>(row));
    }
    // The children of a collapsed node are not visited, so they have no rows at all until a
    // rebuild finds the node expanded.
    if (IsNodeExpanded(node))
        for (HierarchyNode* child : node->children) AddItemsOwned(base, child, owner);
    // Sets the top branches apart: with a base of depth 1, a spacer follows each depth 2 node's
    // whole subtree and one more closes the base, while deeper nodes add none.
    if (node->depth <= base->depth + 1) itemLayout_->AddChild(DefaultSpacer);
}

void HierarchyControl::DoUpdateCustomHierarchy() {
    // A call made while an update is under way returns at once; the flag stays set until the
    // rebuild has been posted.
    if (CustomHierarchyUpdating()) return;
    {
        std::lock_guard hold(lock_);
        CustomHierarchyUpdating() = true;
        auto tree = std::make_shared<CustomHierarchy>();
        // Each node has its own allocation, so the returned pointer stays valid when the vector
        // grows.
        auto make = [&tree](std::int32_t uid, std::int32_t parentUid, std::int32_t structureUid, std::int32_t index,
                            const String& nodeName) {
            tree->nodes.push_back(std::make_unique<HierarchyNode>(uid, parentUid, structureUid, index, nodeName));
            return tree->nodes.back().get();
        };
        tree->root = make(CustomRootUid, 0, 0, 0, "Runtime Objects");
        // The root is attached to no parent, so its depth is set by hand; the spacers and the
        // rows' indentation are reckoned from it.
        tree->root->depth = 1;
        tree->root->expanded = 1;
        std::vector<GroupRecord> groups;
        elementgroups::ForEach([&groups](ElementGroup& group) {
            groups.push_back({group.GetName(), group.GetOwnElement(), group.GetRootElement(), group.GetElements()});
        });
        // One counter runs through all groups: a group 100 with a root element and two members
        // uses 101 to 103, and the next group is 104. The numbers are handed out anew on each
        // update, so they do not identify a group for good.
        std::int32_t counter = FirstCustomNodeUid;
        for (const GroupRecord& group : groups) {
            std::size_t count = 0;
            for (const auto& [parent, list] : group.members) count += list.size();
            // Only member lists count: a group with a root element but no members gets no branch.
            if (count == 0) continue;
            HierarchyNode* groupNode = make(counter++, CustomRootUid, 0, 0, group.name);
            groupNode->element = group.own;
            // The nodes are new on every update, so a group the user had collapsed is open again
            // afterwards.
            groupNode->expanded = 1;
            tree->root->AttachChild(groupNode);
            auto addStructure = [&](Element* structure, std::int32_t index) {
                HierarchyNode* child =
                    make(counter++, groupNode->uid, structure->GetUid(), index, structure->GetName());
                child->element = structure;
                groupNode->AttachChild(child);
            };
            if (group.root) addStructure(group.root, 1);
            std::int32_t index = 1;
            for (const auto& [parent, list] : group.members)
                for (Element* structure : list)
                    if (structure) addStructure(structure, index++);
        }
        // The former tree goes once the last row or caller holding it lets go.
        customRoot_ = std::move(tree);
    }
    // Posted outside the lock: the build takes it.
    Rebuild();
    CustomHierarchyUpdating() = false;
}

bool HierarchyControl::SerializeExpanded(bool save, std::int32_t, tinyxml2::XMLElement* element) {
    if (!element) return false;
    HierarchyNode* root = currentRoot_;
    std::unordered_set<std::int32_t> uids;
    if (save) {
        // Only the body area's tree is saved, not the runtime objects. Without a root an empty
        // "HierarchyItems" is still written, and reading that back counts as a list that names no
        // node.
        if (root) {
            std::lock_guard hold(NodeExpansionLock());
            root->CollectExpanded(uids);
        }
        WriteExpandedItems(*element, uids);
        return true;
    }
    // Without "HierarchyItems" the expansion stays as it is.
    if (ReadExpandedItems(*element, uids) && root) {
        std::lock_guard hold(NodeExpansionLock());
        root->RestoreExpanded(uids);
    }
    Rebuild();
    return true;
}
