// The visibility list: written for every element shown on a side, read back
// by switching sides on (never off), creating unknown uids, and repeating the
// previous uid where one is missing.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "volume/elements/Element.h"

namespace {

// A parsed document whose root holds the text.
struct Parsed {
    // Wraps the text in one root, since SerializeVisibilityList looks for the list below the
    // element it is given. The root pointer belongs to the document, so it is good only while this
    // object lives.
    explicit Parsed(const std::string& inner) {
        document.Parse(("<Root>" + inner + "</Root>").c_str());
        root = document.RootElement();
    }
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = nullptr;
};

void SetSides(Element* element, bool left, bool right) {
    element->shownLeft = left;
    element->shownRight = right;
}

struct SideCase {
    const char* name;
    const char* showLeft;   // nullptr: no attribute
    const char* showRight;
    bool leftBefore, rightBefore;
    bool leftAfter, rightAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const SideCase& c, std::ostream* out) { *out << c.name; }

class VisibilityListRead : public testing::TestWithParam<SideCase> {};

TEST_P(VisibilityListRead, ATrueSideIsSwitchedOnAndAnyOtherLeftAsItWas) {
    const SideCase& c = GetParam();
    // The cases share this uid, so both flags are set before the read and cleared after it;
    // otherwise one case could pass or fail by what another left behind.
    Element* element = Element::FindOrCreate(6100001);
    SetSides(element, c.leftBefore, c.rightBefore);
    std::string object = "<Object UID=\"6100001\"";
    if (c.showLeft) object += std::string(" ShowLeft=\"") + c.showLeft + "\"";
    if (c.showRight) object += std::string(" ShowRight=\"") + c.showRight + "\"";
    Parsed parsed("<VisibilityList>" + object + "/></VisibilityList>");
    ASSERT_TRUE(Element::SerializeVisibilityList(false, parsed.root));
    EXPECT_EQ(element->shownLeft.load(), c.leftAfter);
    EXPECT_EQ(element->shownRight.load(), c.rightAfter);
    SetSides(element, false, false);
}

// In the first case "false" leaves the left on and "true" switches the right on, so the pair true,
// false becomes true, true. "1" works like "true", but "TRUE" does not, so case matters. The names
// end up in the test names, so they must be unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(
    Sides, VisibilityListRead,
    testing::Values(SideCase{"FalseTrueShowsTheRightAndKeepsTheLeft", "false", "true", true, false, true, true},
                    SideCase{"FalseTrueKeepsAHiddenLeftHidden", "false", "true", false, false, false, true},
                    SideCase{"OneZeroShowsTheLeft", "1", "0", false, true, true, true},
                    SideCase{"MissingSidesChangeNothing", nullptr, nullptr, true, false, true, false},
                    SideCase{"OtherTextsAreFalse", "yes", "TRUE", false, false, false, false}),
    [](const testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

TEST(VisibilityList, AnUnknownUidIsCreatedAndShown) {
    // The uid must belong to this test alone: if it were registered already, the read would find
    // the element instead of creating it.
    ASSERT_EQ(Element::Find(6100101), nullptr);
    Parsed parsed(R"(<VisibilityList><Object UID="6100101" ShowLeft="true" ShowRight="false"/></VisibilityList>)");
    ASSERT_TRUE(Element::SerializeVisibilityList(false, parsed.root));
    Element* created = Element::Find(6100101);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->shownLeft);
    EXPECT_FALSE(created->shownRight);
    SetSides(created, false, false);
}

TEST(VisibilityList, AMissingUidRepeatsThePreviousObjects) {
    Element* element = Element::FindOrCreate(6100201);
    SetSides(element, false, false);
    // The second object has no UID, so the reader uses 6100201 again. The first switches the left
    // on, the second the right, and the left survives because a missing side changes nothing.
    Parsed parsed(R"(<VisibilityList><Object UID="6100201" ShowLeft="true"/><Object ShowRight="true"/></VisibilityList>)");
    ASSERT_TRUE(Element::SerializeVisibilityList(false, parsed.root));
    EXPECT_TRUE(element->shownLeft);
    EXPECT_TRUE(element->shownRight) << "the second object names the same element";
    SetSides(element, false, false);
}

TEST(VisibilityList, WithoutAListNothingIsReadAndTheAnswerIsFalse) {
    Parsed parsed("<Other/>");
    EXPECT_FALSE(Element::SerializeVisibilityList(false, parsed.root));
    EXPECT_FALSE(Element::SerializeVisibilityList(false, nullptr));
}

TEST(VisibilityList, SavingListsTheElementsShownOnASideAndReadsBackTheSame) {
    Element::HideAll();
    Element* left = Element::FindOrCreate(6100301);
    Element* both = Element::FindOrCreate(6100302);
    Element* hidden = Element::FindOrCreate(6100303);
    Element* highlightedOnly = Element::FindOrCreate(6100304);
    SetSides(left, true, false);
    SetSides(both, true, true);
    SetSides(hidden, false, false);
    // Being highlighted does not count as being shown: 6100304 must be missing from the saved
    // list, just like the hidden 6100303.
    highlightedOnly->highlighted = true;

    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    ASSERT_TRUE(Element::SerializeVisibilityList(true, root));
    const tinyxml2::XMLElement* list = root->FirstChildElement("VisibilityList");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> objects;
    for (const tinyxml2::XMLElement* object = list->FirstChildElement(); object; object = object->NextSiblingElement()) {
        const int uid = object->IntAttribute("UID");
        if (uid < 6100301 || uid > 6100304) continue;  // other tests' elements
        objects.push_back(std::string(object->Name()) + " " + std::to_string(uid) + " " +
                          object->Attribute("ShowLeft") + " " + object->Attribute("ShowRight"));
    }
    // Sorting makes the comparison independent of the order in which the elements were saved.
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(objects, (std::vector<std::string>{"Object 6100301 true false", "Object 6100302 true true"}));

    // Reading only switches sides on, so the flags are cleared first; left as they were, the
    // checks below would pass even if nothing were read.
    SetSides(left, false, false);
    SetSides(both, false, false);
    highlightedOnly->highlighted = false;
    ASSERT_TRUE(Element::SerializeVisibilityList(false, root));
    EXPECT_TRUE(left->shownLeft);
    EXPECT_FALSE(left->shownRight);
    EXPECT_TRUE(both->shownLeft);
    EXPECT_TRUE(both->shownRight);
    EXPECT_FALSE(hidden->shownLeft);
    Element::HideAll();
}

}  // namespace
