// The element status record and its counted list: what is written, what a
// missing or malformed attribute reads as, the opaque colour, and counts
// that do not match the children.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "volume/presentation/ElementStatus.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The returned element belongs to the document passed in, so that document has to outlive every
// use of the pointer. A parse error is recorded as a test failure but does not stop the caller.
const XMLElement* Parse(XMLDocument& document, const std::string& text) {
    EXPECT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    return document.RootElement();
}

// The document ends with this function, which is why the records are handed back by value and no
// element pointer leaves it.
std::vector<ElementStatus> ReadList(const std::string& text) {
    XMLDocument document;
    std::vector<ElementStatus> statuses;
    ReadCountedList(statuses, Parse(document, text));
    return statuses;
}

}  // namespace

TEST(ElementStatusXml, WritesTheFourAttributes) {
    XMLDocument document;
    XMLElement* list = document.NewElement("ElementStatuses");
    document.InsertEndChild(list);
    ASSERT_TRUE(ElementStatus::Save(ElementStatus{-42, true, false, Color(255, 0, 16, 128)}, document, list));
    const XMLElement* element = list->FirstChildElement();
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->Name(), "Element");
    // A negative identifier is written as signed decimal text, not as its unsigned bit pattern.
    EXPECT_STREQ(element->Attribute("ElementUID"), "-42");
    EXPECT_STREQ(element->Attribute("ShowLeft"), "1");
    EXPECT_STREQ(element->Attribute("ShowRight"), "0");
    // Two upper-case hex digits for each channel, in the order red, green, blue, alpha: 255 is FF,
    // 0 is 00, 16 is 10 and 128 is 80.
    EXPECT_STREQ(element->Attribute("RenderColor"), "FF001080");
    // A null parent makes Save return false, so callers can pass on a failed element lookup
    // without testing it first.
    EXPECT_FALSE(ElementStatus::Save(ElementStatus{}, document, nullptr));
}

TEST(ElementStatusXml, AHalfTransparentColourReadsBackOpaque) {
    XMLDocument document;
    XMLElement* list = document.NewElement("ElementStatuses");
    document.InsertEndChild(list);
    // One alpha is partial and one is zero, so neither record could compare equal to its original
    // if the written alpha were taken back.
    const std::vector<ElementStatus> written = {{7, true, true, Color(255, 0, 0, 128)},
                                                {123456, false, true, Color(1, 2, 3, 0)}};
    ASSERT_TRUE(WriteCountedList(written, document, list));
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);

    // Reading starts from the printed text and a fresh document, so nothing can be carried over
    // through the elements that were just built.
    const std::vector<ElementStatus> read = ReadList(printer.CStr());
    const std::vector<ElementStatus> expected = {{7, true, true, Color(255, 0, 0, 255)},
                                                 {123456, false, true, Color(1, 2, 3, 255)}};
    EXPECT_EQ(read, expected);
}

TEST(ElementStatusXml, MissingOrMalformedAttributesReadAsZero) {
    struct Case {
        const char* element;
        ElementStatus expected;
    };
    // Numbers are read from their leading digits: "9x" gives 9 and "x9" gives 0. Flags follow the
    // same rule and are true for a non-zero number, so "2" and "-1" are true while "yes" is false.
    // A colour that is missing or too short, such as "12", becomes zero in all four channels,
    // alpha included, unlike a valid one, which is opaque. Hex digits may be of either case.
    const Case cases[] = {
        {"<Element/>", {0, false, false, Color(0, 0, 0, 0)}},
        {"<Element ElementUID=\"x9\" ShowLeft=\"yes\" ShowRight=\"2\" RenderColor=\"12\"/>",
         {0, false, true, Color(0, 0, 0, 0)}},
        {"<Element ElementUID=\"9x\" ShowLeft=\"-1\" RenderColor=\"0a0B0cFF\"/>",
         {9, true, false, Color(10, 11, 12, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        XMLDocument document;
        const XMLElement* list = Parse(document, std::string("<List>") + c.element + "</List>");
        // Every field starts away from the expected zeros, so a Load that skipped a missing
        // attribute instead of resetting its field would fail the comparison.
        ElementStatus status{5, true, true, Color(9, 9, 9, 9)};
        const XMLElement* cursor = nullptr;
        ASSERT_TRUE(ElementStatus::Load(status, list, cursor));
        EXPECT_EQ(status, c.expected);
    }
}

TEST(ElementStatusXml, TheCursorTakesTheNextSiblingAndFailsWithoutChangingTheRecord) {
    XMLDocument document;
    // The first Load passes over Other and finds the child named Element. After that the cursor
    // moves to the next sibling whatever its name, so Item is read as a record too.
    const XMLElement* list = Parse(document, "<List><Other/><Element ElementUID=\"1\"/><Item ElementUID=\"2\"/></List>");
    ElementStatus status;
    const XMLElement* cursor = nullptr;
    ASSERT_TRUE(ElementStatus::Load(status, list, cursor));
    EXPECT_EQ(status.ElementUID, 1);
    ASSERT_TRUE(ElementStatus::Load(status, list, cursor));
    EXPECT_EQ(status.ElementUID, 2);
    // The copy is taken after the last successful read, so the comparison below shows that a
    // failed Load writes no field.
    const ElementStatus before = status;
    EXPECT_FALSE(ElementStatus::Load(status, list, cursor));
    EXPECT_EQ(status, before);
}

TEST(ElementStatusList, AnEmptyListWritesCountZeroAndReadsNothing) {
    XMLDocument document;
    XMLElement* list = document.NewElement("ElementStatuses");
    document.InsertEndChild(list);
    ASSERT_TRUE(WriteCountedList(std::vector<ElementStatus>{}, document, list));
    EXPECT_STREQ(list->Attribute("Count"), "0");
    EXPECT_EQ(list->FirstChild(), nullptr);
    std::vector<ElementStatus> statuses;
    ReadCountedList(statuses, list);
    EXPECT_TRUE(statuses.empty());
}

TEST(ElementStatusList, ReadsAsManyRecordsAsCountAndChildrenBothAllow) {
    const std::string children = "<Element ElementUID=\"1\"/><Element ElementUID=\"2\"/>";
    struct Case {
        const char* count;  // null: no attribute
        std::vector<int> uids;
    };
    // The number of records is the smaller of Count and the children present, with a missing,
    // empty, non-numeric or negative Count taken as 0. The largest int shows that the loop must
    // end when a Load fails and may not trust Count.
    const Case cases[] = {
        {nullptr, {}}, {"", {}}, {"abc", {}}, {"-3", {}}, {"0", {}},
        {"1", {1}},    {"2", {1, 2}},
        // More than the children: the list ends with its last child.
        {"5", {1, 2}}, {"2147483647", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "(missing)");
        // A null count leaves the attribute out altogether, which is a different input from the
        // empty string, written as Count="".
        const std::string count = c.count ? std::string(" Count=\"") + c.count + "\"" : "";
        std::vector<int> uids;
        for (const ElementStatus& status : ReadList("<ElementStatuses" + count + ">" + children + "</ElementStatuses>"))
            uids.push_back(status.ElementUID);
        EXPECT_EQ(uids, c.uids);
    }
}

TEST(ElementStatusList, ReadingAppendsToWhatTheListHolds) {
    XMLDocument document;
    std::vector<ElementStatus> statuses = {ElementStatus{99, false, false, Color()}};
    ReadCountedList(statuses, Parse(document, "<L Count=\"1\"><Element ElementUID=\"3\" ShowLeft=\"1\"/></L>"));
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].ElementUID, 99);
    EXPECT_EQ(statuses[1].ElementUID, 3);
    // A null element is accepted and adds nothing; the two records already held stay.
    ReadCountedList(statuses, nullptr);
    EXPECT_EQ(statuses.size(), 2u);
}
