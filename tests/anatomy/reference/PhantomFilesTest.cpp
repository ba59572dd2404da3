// The phantom reference data (tools/phantom, tiny profile) read back
// independently: every encrypted file opens with the key material the loaders
// use, its sections hold the counts and the first and last records the
// generator's manifest lists, and every mesh record parses into a
// ComplexObject with the listed counts, closedness and volume.
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <vtkPolyData.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "foundation/codec/EncryptedFile.h"
#include "gl/meshes/ComplexObject.h"
#include "anatomy/support/PhantomManifest.h"

namespace {

namespace pt = boost::property_tree;
using Fields = std::map<std::string, std::vector<std::string>>;

const std::string& PhantomDir = phantom::Dir;
using phantom::Manifest;

// The path is split at '/' because a property tree splits at '.' by default: "Elements.ykd" would
// then be looked up as the child "ykd" of "Elements". A file without an entry makes get_child
// throw, which fails the test that asked.
const pt::ptree& FileEntry(const std::string& file) { return Manifest().get_child("files").get_child(pt::path(file, '/')); }

// Flattens a subtree into the texts of its leaves, depth first and in the manifest's order: {"a":
// [1, 2], "b": 3} gives 1, 2, 3. The names of the children are dropped, so a caller compares by
// position.
std::vector<std::string> Values(const pt::ptree& node) {
    std::vector<std::string> values;
    // A node without children gives its own text, so the result is never empty. An empty JSON list
    // comes out as one empty text, not as no values, which is why callers leave an empty optional
    // list out of their Fields.
    if (node.empty()) {
        values.push_back(node.data());
        return values;
    }
    for (const auto& [key, child] : node) {
        const std::vector<std::string> inner = Values(child);
        values.insert(values.end(), inner.begin(), inner.end());
    }
    return values;
}

// Compares what was read with the manifest's record: numbers as numbers,
// JSON's true and false as 1 and 0, texts as bytes.
void ExpectRecord(const pt::ptree& expected, const Fields& read, const std::string& what) {
    // The loop runs over what was read, so a manifest field that the caller did not put into read
    // goes unchecked, and an empty read passes without any comparison.
    for (const auto& [name, values] : read) {
        // An empty name is an empty path and finds the record itself. Callers use this for records
        // the manifest stores as plain rows without field names.
        const auto node = expected.get_child_optional(pt::path(name, '/'));
        ASSERT_TRUE(node) << what << ": the manifest has no " << name;
        const std::vector<std::string> wanted = Values(*node);
        // The sizes must agree before the loop below indexes wanted with the positions of values.
        // A failed ASSERT leaves this function only; the calling test carries on.
        ASSERT_EQ(values.size(), wanted.size()) << what << "." << name;
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::string want = wanted[i] == "true" ? "1" : wanted[i] == "false" ? "0" : wanted[i];
            char* end = nullptr;
            const double number = std::strtod(want.c_str(), &end);
            // A number counts as one only if strtod consumed the whole text: "0.50" equals a read
            // "0.5", while "2b" is compared as bytes. The emptiness test is needed because strtod
            // also stops at the terminator of an empty text.
            if (!want.empty() && *end == '\0' && !values[i].empty())
                EXPECT_DOUBLE_EQ(std::strtod(values[i].c_str(), nullptr), number) << what << "." << name;
            else
                EXPECT_EQ(values[i], want) << what << "." << name;
        }
    }
}

struct KeyMaterial {
    String passPhrase, salt;
};

// A name that matches none of the four gets the keys of the diagnostic information, so a misspelt
// name shows up as a file that cannot be read, not as an error here.
KeyMaterial KeysOf(const std::string& name) {
    if (name == "Elements") return {ElementsPassPhrase(), ElementsSalt()};
    if (name == "BodyAreas") return {BodyAreasPassPhrase(), BodyAreasSalt()};
    if (name == "TumorStages") return {TumorStagesPassPhrase(), TumorStagesSalt()};
    if (name == "Hierarchies") return {HierarchiesPassPhrase(), HierarchiesSalt()};
    return {DiagnosticInformationPassPhrase(), DiagnosticInformationSalt()};
}

// One file's records, read in the layout the loaders read.
class Records {
public:
    // The key name is separate from the file name because the mesh archives open with the
    // elements' keys, and because one test opens a file with another file's keys on purpose.
    Records(const std::string& fileName, const std::string& keyName)
        : keys(KeysOf(keyName)),
          file(String(PhantomDir + "/Viewer/Data/" + fileName), ReferenceDataCipherName(), keys.passPhrase, keys.salt),
          in(file.GetReader()) {}

    // The readers return decimal text, not numbers, so that records of mixed types fit into Fields
    // and compare with the manifest's texts. Each call moves the stream on, so calls must follow
    // the file's layout.
    std::string I32() { return Number<std::int32_t>(); }
    std::string U32() { return Number<std::uint32_t>(); }
    std::uint32_t Count() { return static_cast<std::uint32_t>(std::stoul(U32())); }
    std::string Flag() { return Number<std::uint8_t>(); }
    std::string F64() { return Number<double>(); }
    // A text is stored as a 32-bit length and that many bytes, without a terminator. Length 0
    // gives an empty text and reads nothing further.
    std::string Text() {
        const std::uint32_t length = Count();
        std::string text;
        in.readRaw(length, text);
        return text;
    }
    std::vector<std::string> Colour() {
        std::vector<std::string> rgba;
        for (int i = 0; i < 4; ++i) rgba.push_back(Flag());
        return rgba;
    }
    // Count() stands in the loop's initialiser, so the length is read once, ahead of the values. A
    // length of 2 followed by 7 and 9 gives "7", "9".
    std::vector<std::string> IntSet() {
        std::vector<std::string> values;
        for (std::uint32_t n = Count(), i = 0; i < n; ++i) values.push_back(I32());
        return values;
    }
    bool Good() const { return in.good(); }
    bool Close() { return file.Close(); }

private:
    template <class T>
    std::string Number() {
        // Starts at zero so that a failed read yields "0" and not an indeterminate value; Good()
        // tells the two apart.
        T value{};
        // The bytes go into the value as they lie in the file, without conversion, so the file's
        // byte order has to be that of the machine running the test.
        in.readRaw(reinterpret_cast<char*>(&value), sizeof value);
        std::ostringstream text;
        // 17 significant digits bring a double back unchanged from its text, which the comparison
        // in ExpectRecord needs.
        text.precision(17);
        // The unary plus promotes a byte to int; without it a flag of 1 would be written as the
        // character with code 1 instead of the digit.
        text << +value;
        return text.str();
    }

    // Members are initialised in the order of declaration: file takes its pass phrase and salt
    // from keys, and in refers to the reader that file hands out. Another order would use a member
    // before it exists.
    KeyMaterial keys;
    EncryptedFileReader file;
    Poco::BinaryReader& in;
};

// Reads a section of count records with readOne and checks its first and
// last record against the file's manifest entries firstKey and lastKey.
template <class ReadOne>
void ExpectFirstAndLast(std::uint32_t count, const std::string& file, ReadOne readOne,
                        const std::string& firstKey = "first", const std::string& lastKey = "last") {
    Fields first, last;
    // Record 0 goes to first and each later one overwrites last, so the final record remains. All
    // of them are read, since the next section starts where this one ends. With a count of 1 last
    // stays empty and its comparison checks nothing.
    for (std::uint32_t i = 0; i < count; ++i) (i == 0 ? first : last) = readOne();
    ExpectRecord(FileEntry(file).get_child(firstKey), first, file + " " + firstKey);
    ExpectRecord(FileEntry(file).get_child(lastKey), last, file + " " + lastKey);
}

// The counts keep the manifest's order, which has to be the order of the sections in the file, as
// callers index them by section.
std::vector<std::uint32_t> Counts(const std::string& file) {
    std::vector<std::uint32_t> counts;
    for (const std::string& value : Values(FileEntry(file).get_child("counts")))
        counts.push_back(static_cast<std::uint32_t>(std::stoul(value)));
    return counts;
}

TEST(PhantomFiles, ElementTableHoldsItsElementsAndSearchNames) {
    Records r("Elements.ykd", "Elements");
    const std::vector<std::uint32_t> counts = Counts("Elements.ykd");
    // Fatal on purpose: with a wrong count the reads below would run out of step with the records
    // and report misleading differences.
    ASSERT_EQ(r.Count(), counts[0]);
    ExpectFirstAndLast(counts[0], "Elements.ykd", [&r] {
        // Items in a braced list are evaluated from left to right, so these reads follow the
        // file's order. As plain function arguments they could run in any order.
        Fields e{{"key", {r.I32()}}, {"uid", {r.I32()}}, {"parent", {r.I32()}}, {"tag", {r.I32()}}};
        e["colour"] = r.Colour();
        e["searchable"] = {r.Flag()};
        e["name"] = {r.Text()};
        e["search_term"] = {r.Text()};
        std::vector<std::string> synonyms;
        for (std::uint32_t n = r.Count(), k = 0; k < n; ++k) synonyms.push_back(r.Text());
        // An element without synonyms leaves the field out. No values against the one empty text
        // that Values makes of an empty list would fail on size.
        if (!synonyms.empty()) e["synonyms"] = synonyms;
        return e;
    });
    ASSERT_EQ(r.Count(), counts[1]);
    std::vector<std::string> pair;
    // Overwritten on each pass, so the last number and name remain for the comparison; the
    // manifest keeps them beside the entry's first and last records, not inside them.
    for (std::uint32_t i = 0; i < counts[1]; ++i) pair = {r.I32(), r.Text()};
    ExpectRecord(FileEntry("Elements.ykd"), {{"last_search_name", pair}}, "last search name");
    EXPECT_TRUE(r.Close());
}

TEST(PhantomFiles, BodyAreaDefinitionsHoldSliceGeometryAndScanSlices) {
    Records r("BodyAreas.ykd", "BodyAreas");
    ASSERT_EQ(r.Count(), Counts("BodyAreas.ykd")[0]);
    ExpectFirstAndLast(Counts("BodyAreas.ykd")[0], "BodyAreas.ykd", [&r] {
        Fields d{{"number", {r.I32()}}};
        // Read and dropped: the number is not compared, but the stream has to pass it to reach the
        // name.
        r.I32();
        d["name"] = {r.Text()};
        // The comma operator evaluates from left to right, so the text is skipped before the two
        // numbers.
        r.Text(), r.I32(), r.I32();
        d["first_slice"] = {r.I32()};
        d["last_slice"] = {r.I32()};
        d["thickness"] = {r.F64()};
        d["extent"] = {r.F64(), r.F64(), r.F64()};
        r.I32(), r.I32(), r.I32();
        // Always entered, even if empty, so a compared definition needs at least one scan slice to
        // match its manifest record.
        d["scan_slices"] = r.IntSet();
        return d;
    });
    EXPECT_TRUE(r.Close());
}

TEST(PhantomFiles, TumorStagesHoldCellTypesAndStagesWithSpreadLists) {
    Records r("TumorStages.ykd", "TumorStages");
    const std::vector<std::uint32_t> counts = Counts("TumorStages.ykd");
    ASSERT_EQ(r.Count(), counts[0]);
    // A cell type is a bare pair in the manifest, so it is entered under the empty name and
    // compared with the whole node by position.
    ExpectFirstAndLast(
        counts[0], "TumorStages.ykd", [&r] { return Fields{{"", {r.I32(), r.Text()}}}; }, "first_cell_type",
        "last_cell_type");
    ASSERT_EQ(r.Count(), counts[1]);
    ExpectFirstAndLast(counts[1], "TumorStages.ykd", [&r] {
        Fields t{{"id", {r.I32()}}, {"male", {r.Flag()}}, {"female", {r.Flag()}}, {"area", {r.I32()}}};
        t["name"] = {r.Text()};
        t["cell"] = {r.I32()};
        t["t"] = {r.Text()};
        t["n"] = {r.Text()};
        t["risk"] = {r.I32()};
        t["target"] = {r.I32()};
        t["midline"] = {r.Flag()};
        t["sided"] = {r.Flag()};
        std::vector<std::string> spread;
        // Three values per entry go into one flat list, as Values flattens the manifest's nested
        // one: two entries give six values.
        for (std::uint32_t n = r.Count(), k = 0; k < n; ++k) spread.insert(spread.end(), {r.I32(), r.Flag(), r.Flag()});
        if (!spread.empty()) t["spread"] = spread;
        return t;
    });
    EXPECT_TRUE(r.Close());
}

TEST(PhantomFiles, HierarchyEntriesAndRootListAgreeWithTheManifest) {
    Records r("Hierarchies.ykd", "Hierarchies");
    ASSERT_EQ(r.Count(), Counts("Hierarchies.ykd")[0]);
    ExpectFirstAndLast(Counts("Hierarchies.ykd")[0], "Hierarchies.ykd", [&r] {
        Fields h{{"key", {r.I32()}}, {"uid", {r.I32()}}, {"parent", {r.I32()}}, {"element", {r.I32()}},
                 {"order", {r.I32()}}};
        h["name"] = {r.Text()};
        return h;
    });
    EXPECT_TRUE(r.Close());

    // The root list is plain text, not encrypted. If it cannot be opened, roots stays empty and
    // the size comparison in ExpectRecord fails.
    std::ifstream dat(PhantomDir + "/Viewer/Data/Hierarchies.dat");
    std::string text((std::istreambuf_iterator<char>(dat)), std::istreambuf_iterator<char>());
    std::vector<std::string> roots;
    // The stream has its own copy of the text, so text can take the pieces: "5,8,13" gives three.
    // A newline after the last number stays in its piece and does not disturb the numeric
    // comparison.
    for (std::stringstream pieces(text); std::getline(pieces, text, ',');) roots.push_back(text);
    ExpectRecord(FileEntry("Hierarchies.dat"), {{"roots", roots}}, "Hierarchies.dat");
}

TEST(PhantomFiles, DiagnosticInformationHoldsItsFiveSections) {
    Records r("DiagnosticInformation.ykd", "DiagnosticInformation");
    const std::vector<std::uint32_t> counts = Counts("DiagnosticInformation.ykd");
    ASSERT_EQ(counts.size(), 5u);
    std::vector<std::vector<std::string>> first(5), last(5);
    using Reader = std::vector<std::string> (*)(Records&);
    // One reader per section, in file order. The lambdas capture nothing, so they convert to plain
    // function pointers and take the records as an argument.
    const Reader sections[5] = {
        [](Records& in) { return std::vector<std::string>{in.I32(), in.I32()}; },
        [](Records& in) { return std::vector<std::string>{in.I32(), in.I32()}; },
        [](Records& in) { return std::vector<std::string>{in.I32(), in.I32(), in.I32(), in.Text(), in.Flag()}; },
        [](Records& in) {
            std::vector<std::string> h{in.I32(), in.I32(), in.Text(), in.I32()};
            const std::vector<std::string> values = in.IntSet();
            // The manifest's row holds the length of the set ahead of its values, so the size is
            // put back after IntSet has consumed it: a set of 7 and 9 adds "2", "7", "9".
            h.push_back(std::to_string(values.size()));
            h.insert(h.end(), values.begin(), values.end());
            return h;
        },
        [](Records& in) {
            return std::vector<std::string>{in.I32(), in.I32(), in.Text(), in.Text(), in.I32(), in.Flag()};
        }};
    for (int s = 0; s < 5; ++s) {
        ASSERT_EQ(r.Count(), counts[s]) << "section " << s + 1;
        // As in ExpectFirstAndLast, but a section with a single record would fail here: its empty
        // last is still compared under the empty name, and no values never match a node.
        for (std::uint32_t i = 0; i < counts[s]; ++i) (i == 0 ? first[s] : last[s]) = sections[s](r);
    }
    const pt::ptree& entry = FileEntry("DiagnosticInformation.ykd");
    int s = 0;
    // Sections are matched by position: the manifest's children must stand in file order, and
    // their names are not looked at.
    for (const auto& [key, node] : entry.get_child("first")) ExpectRecord(node, {{"", first[s++]}}, "first");
    s = 0;
    for (const auto& [key, node] : entry.get_child("last")) ExpectRecord(node, {{"", last[s++]}}, "last");
    EXPECT_TRUE(r.Close());
}

TEST(PhantomFiles, FileReadWithAnotherFilesKeyYieldsNothing) {
    // Opening with the wrong keys must not throw; the failure has to show in the state of the
    // stream and in the result of closing.
    Records r("Elements.ykd", "BodyAreas");
    EXPECT_FALSE(r.Good());
    EXPECT_FALSE(r.Close());
}

// Finds a structure by body area and zero-based record index in that area's archive. The pointer
// leads into the manifest's tree, and is null if no structure matches.
const pt::ptree* StructureOf(int area, int record) {
    for (const auto& [key, s] : Manifest().get_child("structures"))
        if (s.get<int>("area") == area && s.get<int>("record") == record) return &s;
    return nullptr;
}

class MeshArchive : public testing::TestWithParam<int> {};

// Each record parses as the viewer parses it; closed structures enclose
// their analytic shape's volume within 1%, tubes stay open, and the record
// without points gives an empty object.
TEST_P(MeshArchive, RecordsParseWithTheirCountsClosednessAndVolume) {
    const int area = GetParam();
    const std::string name = "Y" + std::to_string(area) + ".zip.tiny";
    Records r(name, "Elements");
    const std::uint32_t count = r.Count();
    ASSERT_EQ(count, Counts(name)[0]);
    Fields first, last;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string uid = r.U32();
        const std::string bytes = r.Text();  // a length and that many bytes
        // Stops at a truncated record before its bytes are parsed as a mesh.
        ASSERT_TRUE(r.Good()) << "record " << i;
        (i == 0 ? first : last) = Fields{{"uid", {uid}}, {"length", {std::to_string(bytes.size())}}};
        const pt::ptree* s = StructureOf(area, static_cast<int>(i));
        ASSERT_TRUE(s) << "record " << i;
        const std::string what = name + " record " + std::to_string(i) + " (" + s->get<std::string>("name") + ")";
        EXPECT_EQ(uid, s->get<std::string>("uid")) << what;

        ComplexObject::Pointer mesh = ComplexObject::Create(String(bytes));
        EXPECT_EQ(mesh->GetPointCount(), s->get<std::int64_t>("points")) << what;
        // An object without points may have no mesh at all, which counts as zero triangles.
        EXPECT_EQ(mesh->GetMesh() ? mesh->GetMesh()->GetNumberOfPolys() : 0, s->get<std::int64_t>("triangles")) << what;
        // Without points there is no closedness or volume to compare. The record has already been
        // kept as first or last above, so the comparisons after the loop still see it.
        if (s->get<std::int64_t>("points") == 0) continue;
        const bool closed = s->get<bool>("closed");
        EXPECT_EQ(mesh->IsClosed(), closed) << what;
        if (closed) {
            const double analytic = s->get<double>("analytic_volume");
            // The tolerance is relative, since flat triangles only approximate a curved shape: an
            // analytic volume of 5000 accepts 4950 to 5050.
            EXPECT_NEAR(mesh->GetVolume(), analytic, 0.01 * analytic) << what;
        }
    }
    ExpectRecord(FileEntry(name).get_child("first"), first, name + " first");
    ExpectRecord(FileEntry(name).get_child("last"), last, name + " last");
    EXPECT_TRUE(r.Close());
}

INSTANTIATE_TEST_SUITE_P(Areas, MeshArchive, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "Y" + std::to_string(info.param); });

}  // namespace
