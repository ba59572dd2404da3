// The four orders of patient rows, as one table: IDs compared as text, case
// ignored, the newest archive date first, rows lacking a label after the
// others; and a list sorted with them keeps equal rows in arrival order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/groups/ControlGroup.h"
#include "gui/support/WidgetFixture.h"
#include "import/browser/PatientRowOrder.h"
#include "import/studies/PatientSummary.h"
#include "import/studies/StudyTreeBuilder.h"

using studiestest::MakePatient;

namespace {

using Comparator = bool (*)(const Control::ControlPtr&, const Control::ControlPtr&);

struct RowSpec {
    std::string id, name, date;  // an empty date: a row without "ArchiveDate"
};

std::shared_ptr<PatientSummary> Row(const RowSpec& spec) {
    return PatientSummary::Create("PatientSummary", MakePatient(spec.id, spec.name, "", "", spec.date));
}

// Both directions are spelled out because one result can't tell "after" from "equal": false and
// false means a tie, which a single comparison would report just like b coming first.
struct OrderCase {
    std::string what;
    Comparator compare;
    RowSpec a, b;
    bool aBeforeB, bBeforeA;
};

class PatientRowOrder : public widgettest::WidgetFixture {};

TEST_F(PatientRowOrder, EachComparatorOrdersByItsKeysWithTheMissingLabelRules) {
    // The keys disagree on purpose. As text "10" comes before "9" because '1' is less than '9',
    // while the date and the name both favour id9, so the winner shows which key decided.
    const RowSpec id10{"10", "Zed", "2020-01-01 00:00:00"}, id9{"9", "Abe", "2021-01-01 00:00:00"};
    // Compared by bytes, "ABD" would come first, since 'A' is 65 and 'a' is 97. With case ignored
    // the third letter decides, and "abc" comes first.
    const RowSpec lowerA{"abc", "X", "2020-01-01 00:00:00"}, upperB{"ABD", "X", "2020-01-01 00:00:00"};
    const RowSpec older{"P", "Same", "2020-01-01 00:00:00"}, newer{"P", "Same", "2022-06-01 00:00:00"};
    // The IDs differ, yet the default order must call these two rows equal: when both lack a date,
    // the ID is not consulted.
    const RowSpec disc1{"1", "Disc", ""}, disc2{"0", "Disc", ""};
    // ID and info pull in opposite directions here: "alpha" comes before "Beta" only with case
    // ignored, while "A" comes before "Z" by ID.
    const RowSpec infoA{"Z", "alpha", "2020-01-01 00:00:00"}, infoB{"A", "Beta", "2020-01-01 00:00:00"};
    const std::vector<OrderCase> cases = {
        {"ID as text: 10 before 9", ComparePatientRowsByID, id10, id9, true, false},
        {"default: ID first, 10 before 9", ComparePatientRows, id10, id9, true, false},
        {"ID case ignored", ComparePatientRowsByID, upperB, lowerA, false, true},
        {"by date: newest first", ComparePatientRowsByDate, older, newer, false, true},
        {"by date outranks ID", ComparePatientRowsByDate, id10, id9, false, true},
        {"default: same ID and info, newest date first", ComparePatientRows, older, newer, false, true},
        {"by info: info only, case ignored", ComparePatientRowsByInfo, infoB, infoA, false, true},
        {"by ID ignores info", ComparePatientRowsByID, infoA, infoB, false, true},
        {"rows without a date: neither before the other", ComparePatientRows, disc1, disc2, false, false},
        {"a dated row before one without a date", ComparePatientRowsByID, id10, disc2, true, false},
        {"equal rows: neither before the other", ComparePatientRowsByDate, older, older, false, false},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = Row(c.a), b = Row(c.b);
        EXPECT_EQ(c.compare(a, b), c.aBeforeB);
        EXPECT_EQ(c.compare(b, a), c.bBeforeA);
        // A sort needs a strict order, so a row must never come before itself, whichever keys it
        // has.
        EXPECT_FALSE(c.compare(a, a));
    }
}

TEST_F(PatientRowOrder, AControlThatIsNoRowComesAfterEveryRow) {
    const auto row = Row({"1", "A", "2020-01-01 00:00:00"});
    // A plain Control carries none of a row's labels. Each comparator has to accept it on either
    // side and still give opposite answers for the two directions.
    const auto other = std::make_shared<Control>("NotARow", 0, 0, 10, 10);
    for (Comparator compare :
         {ComparePatientRows, ComparePatientRowsByDate, ComparePatientRowsByID, ComparePatientRowsByInfo}) {
        EXPECT_TRUE(compare(row, other));
        EXPECT_FALSE(compare(other, row));
    }
}

TEST_F(PatientRowOrder, AListKeepsEqualRowsInArrivalOrderAtEveryLayout) {
    auto list = std::make_shared<VerticalControlGroup>("ListPatients", 0, 0, 300, 200, true);
    list->SetSortFunction(ComparePatientRows);
    // Disc rows have no archive date: all equal, so arrival order stays.
    std::vector<std::shared_ptr<PatientSummary>> rows;
    // Ordered by ID these would become 10, 9, a, B, so a comparator that looked at the ID of
    // undated rows would show up as a changed order.
    for (const char* id : {"9", "10", "B", "a"}) {
        rows.push_back(Row({id, "Disc", ""}));
        list->AddItem(rows.back());
    }
    // Laying out again must not disturb the order either, so the children are read only after this
    // call.
    list->Relayout();
    auto children = list->CopyChildren();
    ASSERT_EQ(children.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(children[i], rows[i]);
    // Dated rows with equal keys keep their arrival order too, after sorting.
    list->ClearChildren();
    list->SetSortFunction(ComparePatientRowsByInfo);
    // "Same" and "same" tie once case is ignored. The second row has the newer date, so falling
    // back to the date would wrongly put it ahead of the first.
    const auto first = Row({"2", "Same", "2020-01-01 00:00:00"});
    const auto earlier = Row({"1", "Aaa", "2020-01-01 00:00:00"});
    const auto second = Row({"3", "same", "2021-01-01 00:00:00"});
    // The row that belongs in front is added in the middle, so the sort has to move it past one of
    // the tied rows without swapping the pair.
    for (const auto& row : {first, earlier, second}) list->AddItem(row);
    // No layout is requested this time: the sorted order is expected as soon as the items have
    // been added.
    children = list->CopyChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], earlier);
    EXPECT_EQ(children[1], first);
    EXPECT_EQ(children[2], second);
}

}  // namespace
