// A group's membership and its queries: the root element, adding and
// removing with and without the group-changed signal, the group map, finding
// by uid and by name, the ray pick, and the view cache that any change
// clears.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/elements/ElementGroupMap.h"
#include "volume/elements/ElementSignals.h"

namespace {

// Counts the group-changed signals raised for one group.
class ChangeCounter {
public:
    // The slot hears the signal of every group in the process, so it compares addresses and counts
    // a signal only when it names the watched group. Other groups alive in the same test don't
    // disturb the count.
    explicit ChangeCounter(const ElementGroup& group)
        : connection(ElementGroupChanged().connect([this, &group](ElementGroup* changed) {
              if (changed == &group) ++count;
          })) {}
    // Reads the count and sets it back to zero in one atomic step, so each call gives the signals
    // raised since the previous call. A test can therefore check its steps one after another with
    // the same counter.
    int Take() { return count.exchange(0); }

private:
    // Must stay declared before the connection: members are built in this order and destroyed in
    // reverse, so the count exists before the slot can run and outlives the connection that uses
    // it.
    std::atomic<int> count{0};
    boost::signals2::scoped_connection connection;
};

// The tests keep the returned pointer without deleting it, as a group does not take ownership of
// what is added to it.
Element* NewMember(const char* name) { return Element::CreateCustom(name); }

// Builds a record that is marked valid and holds one visible entry. The cache tests look at the
// valid flag alone, so the element may be null.
ElementGroup::ViewRecord ValidRecord(Element* element) {
    ElementGroup::ViewRecord record;
    record.valid = true;
    record.visible.emplace_back(7u, element);
    return record;
}

TEST(ElementGroupMembership, TheConstructorMakesTheGroupsOwnCustomElement) {
    ElementGroup group(String("Own Element Group"), false, ElementGroup::ToolRootUid);
    Element* own = group.GetOwnElement();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetName(), "Own Element Group");
    EXPECT_EQ(own->GetParentUid(), Element::CustomParentUid);
    EXPECT_EQ(Element::Find(own->GetUid()), own);
    EXPECT_EQ(group.GetElementCount(), 0u) << "the own element is no member";
}

// The group is given the uid of an element that already exists. Adding that element matches the
// uid, so it lands in the root slot and the member count stays at zero.
TEST(ElementGroupMembership, TheRootUidSetsTheRootElementAndLeavesTheMembers) {
    Element* root = Element::CreateCustom("Root");
    ElementGroup group(String("Rooted"), false, root->GetUid());
    ChangeCounter changes(group);
    ElementGroup::AddElement(&group, root, false);
    EXPECT_EQ(group.GetRootElement(), root);
    EXPECT_EQ(group.GetElementCount(), 0u);
    EXPECT_EQ(changes.Take(), 0);
}

// Signals are delivered inside the emitting call, so Take right after each step sees exactly what
// that step raised: one for the first add, none for the repeat, even though both ask for the
// signal.
TEST(ElementGroupMembership, ASecondAddKeepsOneEntryAndEmitsNothing) {
    ElementGroup group(String("Twice"), false, ElementGroup::ToolRootUid);
    ChangeCounter changes(group);
    Element* member = NewMember("Member");
    ElementGroup::AddElement(&group, member, true);
    EXPECT_EQ(changes.Take(), 1);
    ElementGroup::AddElement(&group, member, true);
    EXPECT_EQ(changes.Take(), 0);
    EXPECT_EQ(group.GetElementCount(), 1u);
    ElementGroup::AddElement(&group, NewMember("Quiet"), false);
    EXPECT_EQ(changes.Take(), 0) << "an add without emit";
    // A null element and a null group are both accepted and ignored, and neither raises a signal
    // although emit is true.
    ElementGroup::AddElement(&group, nullptr, true);
    ElementGroup::AddElement(nullptr, member, true);
    EXPECT_EQ(changes.Take(), 0);
}

// The member goes in without a signal and before the counter is connected, so each count that
// follows belongs to a removal. RemoveElement takes no emit flag: it signals whenever it really
// removed something.
TEST(ElementGroupMembership, RemovingAMemberEmitsAndANonMemberEmitsNothing) {
    ElementGroup group(String("Removal"), false, ElementGroup::ToolRootUid);
    Element* member = NewMember("Member");
    Element* stranger = NewMember("Stranger");
    ElementGroup::AddElement(&group, member, false);
    ChangeCounter changes(group);
    ElementGroup::RemoveElement(&group, stranger);
    EXPECT_EQ(changes.Take(), 0);
    ElementGroup::RemoveElement(&group, member);
    EXPECT_EQ(changes.Take(), 1);
    EXPECT_EQ(group.GetElementCount(), 0u);
    ElementGroup::RemoveElement(&group, member);
    EXPECT_EQ(changes.Take(), 0) << "no longer a member";
    EXPECT_EQ(Element::Find(member->GetUid()), member) << "a group never frees elements";
}

// Clearing an empty group is silent. Clearing two members raises one signal for the whole
// operation, not one for each member.
TEST(ElementGroupMembership, ClearingEmitsOnlyWhenTheGroupHeldMembers) {
    ElementGroup group(String("Clearing"), false, ElementGroup::ToolRootUid);
    ChangeCounter changes(group);
    group.ClearElements();
    EXPECT_EQ(changes.Take(), 0);
    // Both adds are silent, so the single signal counted afterwards comes from ClearElements.
    ElementGroup::AddElement(&group, NewMember("A"), false);
    ElementGroup::AddElement(&group, NewMember("B"), false);
    group.ClearElements();
    EXPECT_EQ(changes.Take(), 1);
    EXPECT_TRUE(group.GetElements().empty());
}

TEST(ElementGroupMap, ARegisteredGroupIsListedFromItsFirstAddUntilItIsDestroyed) {
    const String name("Listed Group");
    {
        ElementGroup group(name, true, ElementGroup::ToolRootUid);
        EXPECT_EQ(elementgroups::Copy().count(name), 0u) << "listed only once it gains members";
        ElementGroup::AddElement(&group, NewMember("Member"), false);
        // Copy returns a snapshot, so the map has to be fetched again after each step; an earlier
        // copy would not show the new listing.
        const auto groups = elementgroups::Copy();
        ASSERT_EQ(groups.count(name), 1u);
        EXPECT_EQ(groups.at(name), &group);
    }
    // The group was destroyed at the closing brace above, and its entry has to go with it, or the
    // map would hold a pointer to a dead group.
    EXPECT_EQ(elementgroups::Copy().count(name), 0u);
    // With false as the second constructor argument the group stays out of the map even after it
    // has gained a member.
    ElementGroup unlisted(String("Unlisted Group"), false, ElementGroup::ToolRootUid);
    ElementGroup::AddElement(&unlisted, NewMember("Member"), false);
    EXPECT_EQ(elementgroups::Copy().count("Unlisted Group"), 0u);
}

// The answer is the element itself rather than a flag, and null for an element that exists in the
// registry but was not added to this group.
TEST(ElementGroupQueries, ContainsAnswersTheMemberOfAUid) {
    ElementGroup group(String("Contains"), false, ElementGroup::ToolRootUid);
    Element* member = NewMember("Member");
    ElementGroup::AddElement(&group, member, false);
    EXPECT_EQ(group.Contains(member->GetUid()), member);
    EXPECT_EQ(group.Contains(NewMember("Outside")->GetUid()), nullptr);
}

TEST(ElementGroupQueries, FindOrCreateElementMakesAShownCustomElementFoundAgainByName) {
    ElementGroup group(String("Named"), false, ElementGroup::ToolRootUid);
    ChangeCounter changes(group);
    // The visibility signal carries no group, so its counter can't filter the way ChangeCounter
    // does. The test asks for at least one signal and leaves the exact number open.
    std::atomic<int> visibility{0};
    boost::signals2::scoped_connection watch = ElementVisibilityChanged().connect([&] { ++visibility; });
    Element* made = group.FindOrCreateElement("Marker Seven");
    ASSERT_NE(made, nullptr);
    EXPECT_LT(made->GetUid(), 0) << "a custom element";
    EXPECT_EQ(made->GetName(), "Marker Seven");
    EXPECT_TRUE(made->shownLeft);
    EXPECT_TRUE(made->shownRight);
    EXPECT_EQ(changes.Take(), 1);
    EXPECT_GE(visibility.load(), 1);
    EXPECT_EQ(group.Contains(made->GetUid()), made);
    // The second call with the same name finds the first element, so the count below stays at one.
    // A different name makes another element.
    EXPECT_EQ(group.FindOrCreateElement("Marker Seven"), made);
    EXPECT_EQ(group.GetElementCount(), 1u);
    EXPECT_NE(group.FindOrCreateElement("Marker Eight"), made);
}

// Two unit spheres on the x axis, a ray along it from the left.
class ElementRayPick : public testing::Test {
protected:
    // Makes a sphere of radius 1 centred at the given x and adds it to the fixture's group without
    // a signal. The display flags are left to each test.
    Element* Sphere(double x) {
        Element* element = Element::CreateCustom("Sphere");
        Element::AttachObject(element, ComplexObject::MakeSphere(glm::dvec3(x, 0, 0), 1.0f, 32, 16),
                              Element::KindReference);
        ElementGroup::AddElement(&group, element, false);
        return element;
    }

    // Must be declared before the two spheres: their initialisers call Sphere, which adds to this
    // group, and members are initialised in order of declaration.
    ElementGroup group{String("Ray Pick"), false, ElementGroup::ToolRootUid};
    Element* near = Sphere(0.0);
    Element* far = Sphere(5.0);
    // The segment is 20 long. It enters the near sphere at x = -1, which is t = 9/20 = 0.45, and
    // the far one at x = 4, which is t = 14/20 = 0.7, so the near one has the smaller t.
    const glm::dvec3 p0{-10, 0, 0};
    const glm::dvec3 p1{10, 0, 0};
};

TEST_F(ElementRayPick, TheShownOrHighlightedMemberWithTheSmallestTAnswers) {
    struct Case {
        const char* what;
        bool nearShown, nearHighlighted, farShown;
        int expected;  // 0 none, 1 near, 2 far
        double hitX;
    };
    const Case cases[] = {
        {"both shown: the nearer", true, false, true, 1, -1.0},
        {"the near one highlighted", false, true, true, 1, -1.0},
        {"only the far one shown", false, false, true, 2, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row sets all three flags again, so nothing carries over from the row before. The
        // near sphere uses the left flag and the far one the right, which shows that either side
        // is enough to be pickable.
        near->shownLeft = c.nearShown;
        near->highlighted = c.nearHighlighted;
        far->shownRight = c.farShown;
        glm::dvec3 hit;
        Element* picked = ElementGroup::RayPick(&group, p0, p1, hit);
        EXPECT_EQ(picked, c.expected == 1 ? near : far);
        // The sphere is made of flat facets that lie slightly inside the true surface, hence the
        // tolerance.
        EXPECT_NEAR(hit.x, c.hitX, 0.05);
        EXPECT_NEAR(hit.y, 0.0, 0.05);
    }
}

TEST_F(ElementRayPick, AMissOrNothingShownLeavesTheHitAtTheLowestFloat) {
    // The most negative finite float, written as a double. RayPick puts it in all three
    // coordinates when nothing is hit.
    const double lowest = -3.4028234663852886e38;
    far->shownLeft = true;
    near->shownLeft = true;
    // Starts at another value so that the check below proves RayPick wrote the hit itself. It is
    // reset to 1 before the second pick for the same reason.
    glm::dvec3 hit(1.0);
    // At y = 5 the ray passes well above both spheres, which reach only to y = 1, so both are
    // shown and still missed.
    EXPECT_EQ(ElementGroup::RayPick(&group, glm::dvec3(-10, 5, 0), glm::dvec3(10, 5, 0), hit), nullptr);
    EXPECT_EQ(hit, glm::dvec3(lowest));
    near->shownLeft = false;
    far->shownLeft = false;
    hit = glm::dvec3(1.0);
    EXPECT_EQ(ElementGroup::RayPick(&group, p0, p1, hit), nullptr) << "hidden members are not picked";
    EXPECT_EQ(hit, glm::dvec3(lowest));
    EXPECT_EQ(ElementGroup::RayPick(nullptr, p0, p1, hit), nullptr);
}

TEST(ElementGroupViewCache, AnyGroupChangeOrElementStateChangeClearsEveryGroupsCache) {
    ElementGroup first(String("Cache A"), false, ElementGroup::ToolRootUid);
    ElementGroup second(String("Cache B"), false, ElementGroup::ToolRootUid);
    Element* member = NewMember("Cached");
    // Fills both caches and checks that they are valid, so each later invalid answer is due to the
    // step in between. The asserts return from the lambda alone, not from the test, and need it to
    // return void.
    const auto fill = [&] {
        first.StoreViewRecord(3, ValidRecord(member));
        second.StoreViewRecord(3, ValidRecord(member));
        ASSERT_TRUE(first.GetViewRecord(3).valid);
        ASSERT_TRUE(second.GetViewRecord(3).valid);
    };
    fill();
    ElementGroup::AddElement(&first, member, true);
    EXPECT_FALSE(first.GetViewRecord(3).valid);
    EXPECT_FALSE(second.GetViewRecord(3).valid) << "a change of one group clears every group";
    fill();
    // Raises the signal directly, without touching any element: the groups react to the signal and
    // not to a particular change.
    ElementStateChanged()();
    EXPECT_FALSE(first.GetViewRecord(3).valid);
    EXPECT_FALSE(second.GetViewRecord(3).valid);
    fill();
    // The cache depends on the signal, not on the member list. Whoever adds silently keeps the old
    // view records and has to raise the signal later if they should be rebuilt.
    ElementGroup::AddElement(&first, NewMember("Silent"), false);
    EXPECT_TRUE(first.GetViewRecord(3).valid) << "an add without the signal keeps the cache";
}

TEST(ElementGroupViewCache, ASignalAfterAGroupIsGoneReachesOnlyTheLivingGroups) {
    auto doomed = std::make_unique<ElementGroup>(String("Doomed"), false, ElementGroup::ToolRootUid);
    ElementGroup survivor(String("Survivor"), false, ElementGroup::ToolRootUid);
    // The group is destroyed before either signal is raised. A slot still connected for it would
    // then run on freed memory, so a group has to drop its connections when it goes.
    doomed.reset();
    survivor.StoreViewRecord(1, ValidRecord(nullptr));
    ElementStateChanged()();
    ElementGroupChanged()(&survivor);
    EXPECT_FALSE(survivor.GetViewRecord(1).valid);
}

// Membership changes on one thread while another asks Contains and counts:
// the thread sanitizer build shows whether every member access is guarded.
TEST(ElementGroupThreads, ContainsRunsBesideMembershipChangesOnOtherThreads) {
    // The changer fills and empties the group 200 times, and the even rounds add with the signal
    // and the odd ones without, so both paths run beside the reader.
    ElementGroup group(String("Threads"), false, ElementGroup::ToolRootUid);
    std::vector<Element*> members;
    for (int i = 0; i < 50; ++i) members.push_back(NewMember("Threaded"));
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (int round = 0; round < 200; ++round) {
            for (Element* element : members) ElementGroup::AddElement(&group, element, round % 2 == 0);
            for (Element* element : members) ElementGroup::RemoveElement(&group, element);
        }
        stop = true;
    });
    // Gathered but not asserted, because timing decides whether the reader ever meets the member
    // inside the group.
    bool found = false;
    while (!stop) {
        // Contains stands on the left of the || so that it is called in every pass; the other way
        // round, the first success would stop the lookups.
        found = group.Contains(members[10]->GetUid()) || found;
        // The count may be anything from 0 to 50 while the changer runs, so the bound is all that
        // can be checked here.
        EXPECT_LE(group.GetElementCount(), members.size());
    }
    // After the join the last round has removed all the members, which makes the exact checks
    // below valid.
    changer.join();
    EXPECT_EQ(group.GetElementCount(), 0u);
    EXPECT_EQ(group.Contains(members[10]->GetUid()), nullptr);
}

}  // namespace

namespace {

// Held the way the scene controller's body area is held by a global: it
// goes at exit after the process's function-local statics.
ElementGroup* g_groupLeftForExit = nullptr;

}  // namespace

// The body runs in a child process and must end with exit code 0. A crash in the group's
// destructor during exit would end the child in another way and fail the test.
TEST(ElementGroupAtExit, AGroupThatGoesAfterTheProcessStaticsStillUnregistersAndEmits) {
    // This style starts the test program afresh for the child, so the statics that earlier tests
    // already used are not yet built there and the order of first use inside the block decides the
    // order of destruction.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the group map and the signals are first
            // used, so it runs after any of them that exit destroys.
            std::atexit([] { delete g_groupLeftForExit; });
            g_groupLeftForExit = new ElementGroup("Group left for exit", true, 0);
            ElementGroup::AddElement(g_groupLeftForExit, Element::CreateCustom("Member left for exit"), true);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
