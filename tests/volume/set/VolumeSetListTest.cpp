// The volume set's list: order, the process-wide selection, lookups, the set
// hash and the centre offset of a first volume, each list case with the
// render tasks it posts, read from the real queue.
#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/codec/Hash.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/SetVolumes.h"

namespace {

// Names of the two tasks that list changes post, as the cases expect to find them waiting. An
// effective add posts both, while moves, removals and clears post only the first.
const std::string Modified = "VolumeTexture::TexturesModified";
const std::string Rebuild = "Update Transfer Function";

using Volumes = std::vector<BasicVolumeTexture::Pointer>;

// One row of the list test. The action runs on a set that already holds the first `initial`
// volumes, and the remaining fields state what must hold once it returns.
struct ListCase {
    const char* name;
    int initial;  // volumes added before the action, then the queue is drained
    std::function<void(VolumeTexture&, const Volumes&)> action;
    // Indexes the five made volumes, not the set: {0, 2, 1} means V0, V2, V1.
    std::vector<int> order;  // positions of the made volumes in the list afterwards
    // Each add selects the added volume, so before the action the index is `initial` - 1, for
    // example 2 after three adds. An action that leaves the selection alone must end with that
    // value; -1 stands for no selection.
    std::int64_t selected;
    // Task names in queue order, counting only what the action posted. An empty list means it must
    // post nothing.
    std::vector<std::string> posted;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Five made volumes: the first `initial` are in the set, the others are not.
const std::vector<ListCase> listCases = {
    {"AddOfANewVolumeSelectsItAndPostsBoth", 2, [](VolumeTexture& s, const Volumes& v) { s.AddVolume(v[2]); },
     {0, 1, 2}, 2, {Modified, Rebuild}},
    {"RepeatedAddChangesNothingAndPostsNothing", 2,
     [](VolumeTexture& s, const Volumes& v) {
         // The two initial adds left index 1 selected, which is also the position of v[1]. Moving
         // to 0 first makes a wrongly repeated selection visible.
         s.SetSelectedIndex(0);
         s.AddVolume(v[1]);
     },
     {0, 1}, 0, {}},
    {"BurstOfAddsQueuesOneRebuild", 0,
     [](VolumeTexture& s, const Volumes& v) {
         // The first add posts both tasks. The second and third find the rebuild still waiting and
         // post only the modified task, which gives the expected order of four.
         for (int i = 0; i < 3; ++i) s.AddVolume(v[i]);
     },
     {0, 1, 2}, 2, {Modified, Rebuild, Modified, Modified}},
    {"AddOfNullIsIgnored", 1, [](VolumeTexture& s, const Volumes&) { s.AddVolume(nullptr); }, {0}, 0, {}},
    {"MoveUpOfTheLastOfThreeKeepsTheIndex", 3, [](VolumeTexture& s, const Volumes& v) { s.MoveUp(v[2]); },
     {0, 2, 1}, 2, {Modified}},
    {"MoveUpOfTheFirstSwapsNothingButPosts", 3, [](VolumeTexture& s, const Volumes& v) { s.MoveUp(v[0]); },
     {0, 1, 2}, 2, {Modified}},
    {"MoveDownOfTheFirstSwapsWithTheSecond", 3, [](VolumeTexture& s, const Volumes& v) { s.MoveDown(v[0]); },
     {1, 0, 2}, 2, {Modified}},
    {"MoveDownOfTheLastSwapsNothingButPosts", 3, [](VolumeTexture& s, const Volumes& v) { s.MoveDown(v[2]); },
     {0, 1, 2}, 2, {Modified}},
    {"MovesInASetOfOnePostNothing", 1,
     [](VolumeTexture& s, const Volumes& v) {
         // Both moves give up before posting when the set has one volume. In a set of three, a
         // move past either end also swaps nothing but does post.
         s.MoveUp(v[0]);
         s.MoveDown(v[0]);
     },
     {0}, 0, {}},
    {"RemoveOfAnAbsentVolumeStillPosts", 2, [](VolumeTexture& s, const Volumes& v) { s.RemoveVolume(v[4]); },
     {0, 1}, 1, {Modified}},
    {"RemoveLeavesTheIndexBeyondTheEnd", 3, [](VolumeTexture& s, const Volumes& v) { s.RemoveVolume(v[0]); },
     {1, 2}, 2, {Modified}},
    {"RemoveAllClearsTheSelection", 3, [](VolumeTexture& s, const Volumes&) { s.RemoveAll(); }, {}, -1,
     {Modified}},
    {"ClearOfAnEmptySetStillPosts", 0, [](VolumeTexture& s, const Volumes&) { s.Clear(false); }, {}, -1,
     {Modified}},
    {"ClearKeepingTheFirstCutsToIt", 3, [](VolumeTexture& s, const Volumes&) { s.Clear(true); }, {0}, -1,
     {Modified}},
    {"SelectOfAnAbsentVolumeClearsTheSelection", 2, [](VolumeTexture& s, const Volumes& v) { s.Select(v[3]); },
     {0, 1}, -1, {}},
    {"SelectOfNullClearsTheSelection", 2, [](VolumeTexture& s, const Volumes&) { s.Select(nullptr); }, {0, 1},
     -1, {}},
    {"SelectTakesThePosition", 3, [](VolumeTexture& s, const Volumes& v) { s.Select(v[1]); }, {0, 1, 2}, 1, {}},
    {"SetSelectedIndexStoresAnyValue", 2, [](VolumeTexture& s, const Volumes&) { s.SetSelectedIndex(7); }, {0, 1},
     7, {}},
    {"GetSelectedAtMinusOneGivesNothing", 2,
     [](VolumeTexture& s, const Volumes&) {
         // A negative index gives an empty pointer and stays as it was stored.
         s.SetSelectedIndex(-1);
         EXPECT_EQ(s.GetSelected().lock(), nullptr);
     },
     {0, 1}, -1, {}},
    {"GetSelectedAtTheCountGivesNothingAndResets", 2,
     [](VolumeTexture& s, const Volumes&) {
         // The set holds two volumes, so 2 is one past the end. The lookup itself then writes -1
         // to the selection, which the expected index of this row checks. A bad index that nobody
         // looks up, such as the 7 above, stays.
         s.SetSelectedIndex(2);
         EXPECT_EQ(s.GetSelected().lock(), nullptr);
     },
     {0, 1}, -1, {}},
    {"GetSelectedGivesTheVolumeAtTheIndex", 3,
     [](VolumeTexture& s, const Volumes& v) {
         // Three adds left 2 selected, so getting v[1] proves that the stored index is used and
         // not the last added volume.
         s.SetSelectedIndex(1);
         EXPECT_EQ(s.GetSelected().lock(), v[1]);
     },
     {0, 1, 2}, 1, {}},
    {"ShowAndHidePostNothing", 2,
     [](VolumeTexture& s, const Volumes& v) {
         // Hiding starts at position 0. Showing v[1] afterwards must not bring v[0] back; that
         // takes the call that shows all. None of the three may post a task.
         s.HideFrom(0);
         s.ShowVolume(v[1]);
         EXPECT_TRUE(v[0]->hidden);
         EXPECT_FALSE(v[1]->hidden);
         s.ShowAll();
         EXPECT_FALSE(v[0]->hidden);
     },
     {0, 1}, 1, {}},
};

// The selection outlives each set, as it belongs to the process. Each row adds a volume or clears
// the set before the final check, so no row depends on the index a previous one left.
class VolumeSetList : public setvolumes::DrainedQueue, public testing::WithParamInterface<ListCase> {};

TEST_P(VolumeSetList, OrderSelectionAndPostedTasks) {
    const ListCase& c = GetParam();
    Volumes made;
    // All five are made for every row, so that an action can also name volumes outside the set,
    // such as v[3] or v[4].
    for (const char* name : {"V0", "V1", "V2", "V3", "V4"}) made.push_back(setvolumes::Light(name));
    auto set = std::make_shared<VolumeTexture>();
    for (int i = 0; i < c.initial; ++i) set->AddVolume(made[i]);
    // Runs the tasks of the initial adds. If they still waited, they would be counted as the
    // action's, and a waiting rebuild would keep a new add from posting its own.
    RenderTaskQueue::RunAll();

    c.action(*set, made);

    Volumes expected;
    for (int position : c.order) expected.push_back(made[position]);
    // Compares pointers, so the list must hold the very same objects in the same order, not merely
    // volumes with equal names.
    EXPECT_EQ(set->GetVolumes(), expected);
    EXPECT_EQ(set->GetCount(), expected.size());
    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), c.selected);
    EXPECT_EQ(setvolumes::Waiting(), c.posted);
}

// GoogleTest builds the test name from the row's name, so a new row needs a unique one made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeSetList, testing::ValuesIn(listCases),
                         [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

using VolumeSet = setvolumes::DrainedQueue;

TEST_F(VolumeSet, EveryAddSwitchesPreIntegrationOffAlsoARepeatedOne) {
    auto set = std::make_shared<VolumeTexture>();
    const auto volume = setvolumes::Light("A");
    set->AddVolume(volume);
    // Switched on between the two adds, so that only the repeated add can have switched it off
    // again.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.VolumeUsePreInt = true; });
    set->AddVolume(volume);
    EXPECT_FALSE(CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.VolumeUsePreInt; }));
    EXPECT_EQ(set->GetCount(), 1u);
}

TEST_F(VolumeSet, AddedVolumeIsShownParentedAndLeavesUploadPending) {
    auto set = std::make_shared<VolumeTexture>();
    EXPECT_TRUE(set->IsAllUploaded());
    const auto volume = setvolumes::Light("A");
    // Hidden beforehand, so the later check proves that the add itself shows the volume.
    volume->Hide();
    set->AddVolume(volume);
    EXPECT_FALSE(volume->hidden);
    EXPECT_EQ(volume->GetParent(), set);
    // An empty set counts as uploaded; the add withdraws that until an update has done the upload.
    EXPECT_FALSE(set->IsAllUploaded());
}

TEST_F(VolumeSet, SelectionIsSharedByEverySet) {
    auto scans = std::make_shared<VolumeTexture>();
    auto second = std::make_shared<VolumeTexture>();
    const Volumes v = {setvolumes::Light("A"), setvolumes::Light("B"), setvolumes::Light("C")};
    scans->AddVolume(v[0]);
    scans->AddVolume(v[1]);
    EXPECT_EQ(scans->GetSelected().lock(), v[1]);
    // This add writes the shared index as 0, the position of C in its own set, although the first
    // set had B selected at 1.
    second->AddVolume(v[2]);
    // The second set's first position now names the scans set's first volume.
    EXPECT_EQ(scans->GetSelected().lock(), v[0]);
}

TEST_F(VolumeSet, FindByNameGivesTheFirstOfTwoWithTheName) {
    auto set = std::make_shared<VolumeTexture>();
    const Volumes v = {setvolumes::Light("Other"), setvolumes::Light("Twin", "H1"), setvolumes::Light("Twin", "H2")};
    for (const auto& volume : v) set->AddVolume(volume);
    // Names match whole and by case, and the earliest in list order wins, so "twin" and "Twi" find
    // nothing. The hash tells the two twins apart.
    EXPECT_EQ(set->FindByName(String("Twin")).lock(), v[1]);
    EXPECT_EQ(set->FindByName(String("twin")).lock(), nullptr);
    EXPECT_EQ(set->FindByName(String("Twi")).lock(), nullptr);
    EXPECT_EQ(set->FindByHash(String("H2")).lock(), v[2]);
    EXPECT_EQ(set->FindByHash(String("H3")).lock(), nullptr);
    EXPECT_EQ(set->GetFirst().lock(), v[0]);
    EXPECT_TRUE(set->Contains(v[2]));
    // Membership goes by object: a new volume with the same name and hash as a listed one is not
    // contained.
    EXPECT_FALSE(set->Contains(setvolumes::Light("Twin", "H1")));
}

TEST_F(VolumeSet, HashOfNoneOneAndSeveralVolumes) {
    auto set = std::make_shared<VolumeTexture>();
    EXPECT_EQ(set->GetHash(), "");
    EXPECT_EQ(std::make_shared<VolumeTexture>()->GetFirst().lock(), nullptr);
    const auto a = setvolumes::Light("A", "0A0A");
    const auto b = setvolumes::Light("B", "1B1B");
    set->AddVolume(a);
    EXPECT_EQ(set->GetHash(), "0A0A") << "one volume's hash, not a hash of it";
    set->AddVolume(b);
    const String ab = set->GetHash();
    // Several volumes give the SHA-1 of their hashes joined in list order, as 40 hex digits.
    // Swapping the two therefore changes the result.
    EXPECT_EQ(ab, Sha1Hex(String("0A0A1B1B")));
    EXPECT_EQ(ab.size(), 40u);
    set->MoveUp(b);
    EXPECT_NE(set->GetHash(), ab);
    EXPECT_EQ(set->GetHash(), Sha1Hex(String("1B1B0A0A")));
}

TEST_F(VolumeSet, CentreOffsetComesFromTheFirstVolumeOnly) {
    auto set = std::make_shared<VolumeTexture>();
    EXPECT_EQ(set->GetCentreOffset(), glm::dvec4(0.0, 0.0, 0.0, 1.0));
    const auto first = setvolumes::Light("First");
    first->SetOrigin(glm::dvec4(10.0, -20.0, 30.0, 1.0));
    first->RebuildTransform();
    const auto second = setvolumes::Light("Second");
    second->SetOrigin(glm::dvec4(-5.0, 7.0, 9.0, 1.0));
    second->RebuildTransform();
    // The offset is the negated image of the origin under the model matrix. Negation turns the
    // fourth component into -1, whereas a set that never had a volume reports 1 there.
    const glm::dvec4 firstOffset = -(first->GetModelMatrix() * glm::dvec4(0.0, 0.0, 0.0, 1.0));
    const glm::dvec4 secondOffset = -(second->GetModelMatrix() * glm::dvec4(0.0, 0.0, 0.0, 1.0));
    ASSERT_NE(firstOffset, secondOffset);
    EXPECT_EQ(firstOffset.w, -1.0);

    set->AddVolume(first);
    EXPECT_EQ(set->GetCentreOffset(), firstOffset);
    set->AddVolume(second);
    EXPECT_EQ(set->GetCentreOffset(), firstOffset);
    set->RemoveVolume(first);
    EXPECT_EQ(set->GetCentreOffset(), firstOffset) << "a removal leaves it";
    set->RemoveVolume(second);
    // The set is empty at this point, so the second volume now counts as the first and replaces
    // the offset that both removals had left in place.
    set->AddVolume(second);
    EXPECT_EQ(set->GetCentreOffset(), secondOffset);
}

TEST_F(VolumeSet, ModifiedTaskEmitsTheSignalWhenItRuns) {
    int emitted = 0;
    const auto connection = VolumeTexture::TexturesModifiedSignal().connect([&] { ++emitted; });
    auto set = std::make_shared<VolumeTexture>();
    set->AddVolume(setvolumes::Light("A"));
    EXPECT_EQ(emitted, 0);
    RenderTaskQueue::RunAll();
    EXPECT_EQ(emitted, 1);
    // The signal is static and outlives this test, while the slot refers to the local counter.
    connection.disconnect();
}

TEST_F(VolumeSet, WaitingRebuildKeepsTheSetAlive) {
    std::weak_ptr<VolumeTexture> watched;
    {
        auto set = std::make_shared<VolumeTexture>();
        set->AddVolume(setvolumes::Light("A"));
        watched = set;
    }
    // The only named owner is gone, so what still holds the set is a waiting task. Running the
    // queue releases it.
    EXPECT_FALSE(watched.expired());
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(watched.expired());
}

TEST_F(VolumeSet, ClearWithoutKeepingDropsTheViewAnchor) {
    auto set = std::make_shared<VolumeTexture>();
    double anchor[3] = {1.0, 2.0, 3.0};
    set->SetViewAnchor(anchor);
    // Of the three ways to empty or cut the set, only clearing without keeping the first volume
    // drops the anchor. The checks compare the address, not the three numbers.
    set->RemoveAll();
    EXPECT_EQ(set->GetViewAnchor(), anchor);
    set->Clear(true);
    EXPECT_EQ(set->GetViewAnchor(), anchor);
    set->Clear(false);
    EXPECT_EQ(set->GetViewAnchor(), nullptr);
}

}  // namespace
