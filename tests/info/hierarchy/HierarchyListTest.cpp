// "Hierarchies.dat" read as the list of body-area tree roots: each piece
// between commas as String::ToInt reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "info/hierarchy/HierarchyList.h"

namespace {

// Each case pairs the text of a list file with the entries ReadHierarchyList must return for it.
// The test compares whole vectors, so the number of entries and their order count as well as the
// values. The name becomes the suffix of the generated test, so it has to be unique and free of
// blanks.
struct ListCase {
    const char* name;
    const char* text;
    std::vector<std::int32_t> entries;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class HierarchyListReading : public ::testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(HierarchyListReading, GivesOneEntryPerPieceAsToIntReadsIt) {
    EXPECT_EQ(ReadHierarchyList(GetParam().text), GetParam().entries);
}

// A piece that is not read as a number still holds its place as 0: "10,,30" gives {10, 0, 30}, so
// 30 stays the third entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, HierarchyListReading,
    ::testing::Values(ListCase{"ThreeNumbers", "10,20,30", {10, 20, 30}},
                      ListCase{"LineBreakBeforeEachLaterNumber", "10,\n20,\n30", {10, 0, 0}},
                      ListCase{"BlankBeforeNumber", "10, 20", {10, 0}},
                      ListCase{"LineBreakAfterNumber", "10\n,20\r\n", {10, 20}},
                      ListCase{"EmptyPieceBetweenCommas", "10,,30", {10, 0, 30}},
                      ListCase{"CommaAtTheEndAddsNoEntry", "10,20,", {10, 20}},
                      ListCase{"EmptyFile", "", {}},
                      ListCase{"NegativeNumber", "-5", {-5}},
                      ListCase{"NumberBeyond32Bits", "99999999999", {0}},
                      ListCase{"PlusSignIsNoNumber", "+7,8", {0, 8}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });
