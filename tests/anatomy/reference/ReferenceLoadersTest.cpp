// The reference-data loaders on the tiny phantom: every table holds what the
// generator's manifest says the files should give, a file that does not
// read soundly leaves every table as it was, and the missing, empty and
// count-0 files log their lines.
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/TumorStagesFile.h"
#include "anatomy/support/PhantomManifest.h"
#include "anatomy/support/ReferenceFiles.h"
#include "support/LogCapture.h"
#include "volume/elements/Element.h"

namespace {

namespace pt = boost::property_tree;
using namespace referencefiles;

// The path is split at '/' because the file names contain a dot, the property tree's default
// separator: "BodyAreas.ykd" would otherwise be looked up as "ykd" below "BodyAreas". A name that
// is missing from the manifest makes get_child throw, which fails the test.
const pt::ptree& Loaded(const std::string& file) {
    return phantom::Manifest().get_child("files").get_child(pt::path(file, '/')).get_child("loaded");
}

// Reads the list's items in their stored order and ignores their keys. An item that is not a
// number throws instead of being skipped.
std::vector<std::int32_t> Ints(const pt::ptree& list) {
    std::vector<std::int32_t> values;
    for (const auto& [key, item] : list) values.push_back(item.get_value<std::int32_t>());
    return values;
}

// The phantom's data files in a working directory of the test's own.
class ReferenceLoaders : public testing::Test {
protected:
    // Puts the four files in place again before each test, so a test may damage or remove one
    // without touching the next. The tables are reached through free functions, not through the
    // fixture, so each test has to load what it reads.
    void SetUp() override {
        for (const char* name : {"BodyAreas.ykd", "TumorStages.ykd", "Hierarchies.ykd", "DiagnosticInformation.ykd"})
            PlaceFile(scope, name, PhantomFile(name));
    }
    // Spells the path with backslashes, as the expected log lines do. It serves for comparing
    // messages; a test that touches the file itself goes through the scope.
    String Path(const std::string& name) const { return WorkingDirectory + "\\Viewer\\Data\\" + name; }

    testsupport::WorkingDirectoryScope scope;
};

TEST_F(ReferenceLoaders, BodyAreaTableHoldsTheFirstDefinitionOfEachNumber) {
    testsupport::LogCapture log;
    LoadBodyAreaDefinitions();
    EXPECT_TRUE(log.HasMessage("Loading " + Path("BodyAreas.ykd")));
    EXPECT_TRUE(log.HasMessage("Finished " + Path("BodyAreas.ykd")));
    const pt::ptree& loaded = Loaded("BodyAreas.ykd");
    // The loop below walks the manifest and would not notice an extra definition in the table, so
    // the sizes are compared first.
    EXPECT_EQ(BodyAreaDefinitionCount(), loaded.size());
    for (const auto& [number, want] : loaded) {
        const auto got = FindBodyAreaDefinition(std::stoi(number));
        ASSERT_TRUE(got) << number;
        EXPECT_EQ(got->firstSlice, want.get<int>("first_slice")) << number;
        EXPECT_EQ(got->lastSlice, want.get<int>("last_slice")) << number;
        // Compared without a tolerance: the thickness from the file and the one from the manifest
        // must be the same double.
        EXPECT_EQ(got->sliceThickness, want.get<double>("thickness")) << number;
        std::vector<double> extent;
        for (const auto& [key, value] : want.get_child("extent")) extent.push_back(value.get_value<double>());
        EXPECT_EQ(std::vector<double>(got->extent.begin(), got->extent.end()), extent) << number;
        // The chest lists slice 12 twice; the "Repeated" second definition of
        // number 2 has a single slice 5.
        EXPECT_EQ(std::vector<std::int32_t>(got->scanSlices.begin(), got->scanSlices.end()),
                  Ints(want.get_child("scan_slices")))
            << number;
    }
    EXPECT_FALSE(FindBodyAreaDefinition(99));
}

TEST_F(ReferenceLoaders, TumorStagesHoldTheFirstStageOfEachIdWithLabelsWithoutNul) {
    LoadTumorStages();
    const pt::ptree& loaded = Loaded("TumorStages.ykd");
    // One copy serves the whole test, because the iterators from find() may be compared with end()
    // of the same table only.
    const TumorStageTable stages = CopyTumorStages();
    ASSERT_EQ(stages.size(), loaded.get_child("stages").size());
    for (const auto& [id, want] : loaded.get_child("cell_types"))
        EXPECT_EQ(LookUpCellTypeName(std::stoi(id)), want.data()) << id;
    for (const auto& [id, want] : loaded.get_child("stages")) {
        const auto found = stages.find(std::stoi(id));
        ASSERT_NE(found, stages.end()) << id;
        const TumorStage& got = found->second;
        EXPECT_EQ(got.name, want.get<std::string>("name")) << id;
        EXPECT_EQ(got.male, want.get<int>("male")) << id;
        EXPECT_EQ(got.female, want.get<int>("female")) << id;
        EXPECT_EQ(got.bodyArea, want.get<int>("area")) << id;
        EXPECT_EQ(got.targetUid, want.get<int>("target")) << id;
        std::vector<std::int32_t> spread;
        // Flattens the spread to three numbers an entry, in the order the manifest lists them. Two
        // entries become six numbers, so a single comparison covers their count, order and values.
        for (const TumorSpread& s : got.spread) spread.insert(spread.end(), {s.uid, s.sameSide, s.otherSide});
        std::vector<std::int32_t> wanted;
        for (const auto& [key, entry] : want.get_child("spread")) {
            const std::vector<std::int32_t> values = Ints(entry);
            wanted.insert(wanted.end(), values.begin(), values.end());
        }
        EXPECT_EQ(spread, wanted) << id;
        const String label = TumorStageLabel(got);
        // Searches the full length of the label. A NUL in the middle would cut the text short for
        // code that reads it as a C string.
        EXPECT_EQ(label.find('\0'), std::string::npos) << id;
        EXPECT_EQ(label, want.get<std::string>("label")) << id;
    }
}

TEST_F(ReferenceLoaders, StageWithAnUnknownCellTypeEntersTheIdWithAnEmptyName) {
    LoadTumorStages();
    // Read after the load and before the label is made, since making the label is what enters the
    // id. Taken later, the count would already include it and the + 1 below would fail.
    const std::size_t before = CellTypeCount();
    const TumorStage orbital = CopyTumorStages().at(3000004);  // cell type 9 is not in the file
    // Two spaces stand before T3: a label without a cell type name is not closed up.
    EXPECT_EQ(TumorStageLabel(orbital), "Orbital Tumour  T3 N2");
    EXPECT_EQ(CellTypeCount(), before + 1);
}

TEST_F(ReferenceLoaders, DiagnosticTablesHoldTheFirstEntryOfEachKeyAndEveryHeadingShown) {
    // Tells the test whether the load succeeded: the flag is set after a sound file and stays
    // false after a damaged one.
    DiagnosticInformationOnce once;
    LoadDiagnosticInformation(once);
    ASSERT_TRUE(once.loaded);
    const pt::ptree& loaded = Loaded("DiagnosticInformation.ykd");
    for (const auto& [uid, want] : loaded.get_child("companions"))
        EXPECT_EQ(GetReportCompanions(std::stoi(uid)), Ints(want)) << uid;
    for (const auto& [uid, want] : loaded.get_child("phrases")) {
        const auto got = FindStructurePhrase(std::stoi(uid));
        ASSERT_TRUE(got) << uid;
        EXPECT_EQ(got->headingId, want.get<int>("heading")) << uid;
        EXPECT_EQ(got->phrase, want.get<std::string>("phrase")) << uid;
        EXPECT_EQ(got->excluded, want.get<int>("excluded") != 0) << uid;
    }
    EXPECT_FALSE(FindStructurePhrase(2000104));
    // The same lookup again, on purpose. If the first one had entered an empty phrase for the
    // unknown uid, as operator[] on a map does, this one would find it.
    EXPECT_FALSE(FindStructurePhrase(2000104)) << "a lookup enters nothing";
    for (const auto& [id, want] : loaded.get_child("headings")) {
        const auto got = FindReportHeading(std::stoi(id));
        ASSERT_TRUE(got) << id;
        EXPECT_EQ(got->title, want.get<std::string>("title")) << id;
        EXPECT_EQ(got->order, want.get<int>("order")) << id;
        EXPECT_TRUE(got->shown) << id;
    }
    const ReportTabTable tabs = CopyReportTabs();
    ASSERT_EQ(tabs.size(), loaded.get_child("tabs").size());
    for (const auto& [id, want] : loaded.get_child("tabs")) {
        const ReportTab& got = tabs.at(std::stoi(id));
        EXPECT_EQ(got.caption, want.get<std::string>("caption")) << id;
        EXPECT_EQ(got.tooltip, want.get<std::string>("tooltip")) << id;
        EXPECT_EQ(got.selected, want.get<int>("selected") != 0) << id;
    }
    for (const auto& [key, pair] : loaded.get_child("tab_headings")) {
        const std::vector<std::int32_t> p = Ints(pair);
        EXPECT_TRUE(IsReportTabHeading(p[0], p[1]));
    }
    // A pair that must be refused; without it, a function that answers true to everything would
    // pass the loop above.
    EXPECT_FALSE(IsReportTabHeading(2, 10));
}

// Checks the node against the manifest's tree, then its children.
void ExpectSubtree(const HierarchyNode& node, const pt::ptree& tree, int& visited) {
    const std::string uid = std::to_string(node.uid);
    // The optional form gives an empty result for an unknown uid, so the assertion below can name
    // the uid where get_child would throw.
    const auto want = tree.get_child_optional(pt::path(uid, '/'));
    // A failed ASSERT leaves this call only. The callers go on with their remaining children, and
    // the node is not counted as visited.
    ASSERT_TRUE(want) << uid << " is not in the manifest's tree";
    ++visited;
    EXPECT_EQ(node.depth, want->get<int>("depth")) << uid;
    ASSERT_NE(node.element, nullptr) << uid;
    EXPECT_EQ(node.element->GetUid(), want->get<int>("element")) << uid;
    EXPECT_EQ(node.element->GetTableColor(), node.element->GetColor()) << uid;
    std::vector<std::int32_t> children;
    for (const HierarchyNode* child : node.children) children.push_back(child->uid);
    // Compares the uids in sequence, so the sorting of the children is checked along with their
    // number.
    EXPECT_EQ(children, Ints(want->get_child("children"))) << uid;
    for (const HierarchyNode* child : node.children) {
        // Compares addresses: the parent must be this very node, not another one with the same
        // uid.
        EXPECT_EQ(child->parent, &node);
        ExpectSubtree(*child, tree, visited);
    }
}

TEST_F(ReferenceLoaders, HierarchyIsTheSortedTreeOfTheReachableEntries) {
    HierarchyState state;
    LoadHierarchies(state);
    HierarchyNode* root = GetHierarchyRoot(state);
    ASSERT_NE(root, nullptr);
    const pt::ptree& loaded = Loaded("Hierarchies.ykd");
    int visited = 0;
    ExpectSubtree(*root, loaded.get_child("tree"), visited);
    // The walk starts at the root and would miss a manifest entry that hangs nowhere in the loaded
    // tree. Equal counts rule that out.
    EXPECT_EQ(visited, int(loaded.get_child("tree").size()));
    for (std::int32_t outside : Ints(loaded.get_child("outside"))) EXPECT_EQ(root->Find(outside), nullptr);
    // "Head and Neck" names element 0: it stands for the element of its own uid.
    EXPECT_EQ(root->Find(5004001)->element, Element::Find(5004001));

    // Capturing starts after the first load, so the messages seen here come from the second one.
    // That load must find the state filled, log nothing and keep the same root object.
    testsupport::LogCapture log;
    LoadHierarchies(state);
    // front() on an empty list would be undefined, but the streamed text is evaluated only when
    // the check fails, and then there is a message.
    EXPECT_TRUE(log.Messages().empty()) << "a second load logs " << log.Messages().front();
    EXPECT_EQ(GetHierarchyRoot(state), root);
}

// What a load leaves behind, to compare before and after a failed one.
struct Snapshot {
    std::size_t bodyAreas;
    // -1 when body area 2 is not in the table, so a lost definition shows up as a difference.
    std::int32_t chestLastSlice;
    std::size_t stages;
    String lungLabel;
    std::vector<std::int32_t> companions;
    std::size_t tabs;
    // Compares member by member, so a field added to the struct joins the comparison by itself.
    // Take() must then fill it too.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    const auto chest = FindBodyAreaDefinition(2);
    const TumorStageTable stages = CopyTumorStages();
    const auto lung = stages.find(3000001);
    // The values follow the order in which the struct declares its members. Missing entries become
    // -1 or an empty label instead of failing here, which leaves the verdict to the comparison.
    return {BodyAreaDefinitionCount(), chest ? chest->lastSlice : -1, stages.size(),
            lung == stages.end() ? String() : TumorStageLabel(lung->second), GetReportCompanions(2000101),
            CopyReportTabs().size()};
}

struct Hostile {
    const char* file;
    Damage damage;
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.file << " " << DamageName(c.damage); }

// ReferenceLoaders is already a test class, so only the parameter interface is added.
// TestWithParam would bring in a second testing::Test base.
class HostileReferenceFile : public ReferenceLoaders, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileReferenceFile, LeavesEveryTableAsItWas) {
    const Hostile& c = GetParam();
    LoadBodyAreaDefinitions();
    LoadTumorStages();
    DiagnosticInformationOnce loadedOnce;
    LoadDiagnosticInformation(loadedOnce);
    const Snapshot before = Take();
    // Guards the comparison at the end: if the sound files had loaded nothing, empty tables before
    // and after would be equal and prove nothing.
    ASSERT_EQ(before.bodyAreas, 2u);
    ASSERT_FALSE(before.companions.empty());

    // Replaces one of the four files. The other three stay sound, and loading them again must give
    // the same tables as before.
    PlaceFile(scope, c.file, Damaged(c.file, c.damage));
    testsupport::LogCapture log;
    // A fresh flag is needed, as the one from the first load is already set and could not show
    // that this load failed.
    DiagnosticInformationOnce once;
    HierarchyState state;
    LoadBodyAreaDefinitions();
    LoadTumorStages();
    LoadDiagnosticInformation(once);
    LoadHierarchies(state);

    const String path = Path(c.file);
    // A file of no bytes is reported like a missing one, without a "Loading" line. The other kinds
    // of damage are noticed after loading has begun, so they log that line and then the failure.
    if (c.damage == Damage::Empty) {
        EXPECT_TRUE(log.HasMessage("File Doesn't exist: " + path));
    } else {
        EXPECT_TRUE(log.HasMessage("Loading " + path));
        EXPECT_TRUE(log.HasMessage("Unable to read " + path));
    }
    EXPECT_FALSE(log.HasMessage("Finished " + path));
    EXPECT_EQ(Take(), before);
    // The flag must stay unset when its own file is the damaged one and be set in the other cases.
    // The line below asks the same of the hierarchy, whose state starts out empty.
    EXPECT_EQ(once.loaded, std::string(c.file) != "DiagnosticInformation.ykd");
    EXPECT_EQ(GetHierarchyRoot(state) != nullptr, std::string(c.file) != "Hierarchies.ykd");
}

std::vector<Hostile> HostileCases() {
    std::vector<Hostile> cases;
    // Four files with four kinds of damage give 16 cases.
    for (const char* file : {"BodyAreas.ykd", "TumorStages.ykd", "Hierarchies.ykd", "DiagnosticInformation.ykd"})
        for (Damage damage : {Damage::OtherKey, Damage::Cut, Damage::FlippedByte, Damage::Empty})
            cases.push_back({file, damage});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileReferenceFile, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<Hostile>& info) {
                             std::string name = info.param.file;
                             // Test names may hold letters, digits and underscores, so the name is
                             // cut at the dot: "BodyAreas.ykd" gives "BodyAreas".
                             name = name.substr(0, name.find('.'));
                             return name + "_" + DamageName(info.param.damage);
                         });

TEST_F(ReferenceLoaders, CountZeroGivesAnEmptyTableAndStillFinishes) {
    LoadBodyAreaDefinitions();
    // Makes sure there is something to lose; otherwise the 0 at the end could be left from before
    // the load.
    ASSERT_GT(BodyAreaDefinitionCount(), 0u);
    // Written with the file's own pass phrase and salt, so it reads soundly and holds a count of 0
    // and no records. Unlike a file of no bytes, it is a valid load that replaces the table.
    WriteRecords(scope, "BodyAreas.ykd", {BodyAreasPassPhrase(), BodyAreasSalt()},
                 [](Poco::BinaryWriter& out) { WriteInt32(out, std::uint32_t(0)); });
    testsupport::LogCapture log;
    LoadBodyAreaDefinitions();
    EXPECT_TRUE(log.HasMessage("Loading " + Path("BodyAreas.ykd")));
    EXPECT_TRUE(log.HasMessage("Finished " + Path("BodyAreas.ykd")));
    EXPECT_EQ(BodyAreaDefinitionCount(), 0u);
}

TEST_F(ReferenceLoaders, MissingFileIsReportedAndKeepsTheTable) {
    // Fills the table while the file is still there, so that the comparison at the end has stages
    // to keep.
    LoadTumorStages();
    const std::size_t stages = CopyTumorStages().size();
    std::filesystem::remove(scope.Native("Viewer/Data/TumorStages.ykd"));
    testsupport::LogCapture log;
    LoadTumorStages();
    EXPECT_TRUE(log.HasMessage("File Doesn't exist: " + Path("TumorStages.ykd")));
    EXPECT_FALSE(log.HasMessage("Loading " + Path("TumorStages.ykd")));
    EXPECT_EQ(CopyTumorStages().size(), stages);
}

}  // namespace
