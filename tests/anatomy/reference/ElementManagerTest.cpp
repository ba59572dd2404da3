// The element loader on the tiny phantom and on hand-made files: the
// catalogue and its search index, a body area's meshes into its group,
// unloading, damaged archives, the pool's size, and a table read again over
// elements that others already hold.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "anatomy/reference/ElementLoaderPool.h"
#include "anatomy/reference/ElementManager.h"
#include "anatomy/reference/MeshArchiveRecords.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "foundation/codec/EncryptedFile.h"
#include "foundation/codec/EncryptedRecords.h"
#include "foundation/files/File.h"
#include "gui/widgets/ProgressIndicator.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "anatomy/support/MeshArchiveFiles.h"
#include "anatomy/support/PhantomManifest.h"
#include "anatomy/support/TinyElementManager.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

namespace fs = std::filesystem;
using boost::property_tree::ptree;

const std::int32_t AnatomyRootUid = 5004664;
const std::int32_t ChestUid = 5004002;

String PhantomFile(const std::string& name) { return String(phantom::Dir + "/Viewer/Data/" + name); }

using phantom::MakeManagerOnTheTinyPhantom;

// The manifest's account of one body area's records.
std::vector<const ptree*> StructuresOf(int area) {
    // The pointers refer into the tree that Manifest() hands out and are valid only as long as
    // that tree is.
    std::vector<const ptree*> structures;
    for (const auto& [key, s] : phantom::Manifest().get_child("structures")) {
        if (s.get<int>("area") == area) structures.push_back(&s);
    }
    return structures;
}

// Keeps the order of the input, unlike MemberUids, so it can show the order of a list.
std::vector<std::int32_t> Uids(const std::vector<Element*>& elements) {
    std::vector<std::int32_t> uids;
    for (Element* element : elements) uids.push_back(element->GetUid());
    return uids;
}

// Flattens the lists filed under each parent and sorts them, because the loading jobs may add
// elements in any order. Repeats are kept, so an element filed twice would show as a uid too many.
std::vector<std::int32_t> MemberUids(const ElementGroup& group) {
    std::vector<std::int32_t> uids;
    for (const auto& [parent, list] : group.GetElements()) {
        for (Element* element : list) uids.push_back(element->GetUid());
    }
    std::sort(uids.begin(), uids.end());
    return uids;
}

// Elements are found through static calls and outlast a test. Each test therefore starts and ends
// with an unload, so that no meshes are carried over, while the elements themselves stay in the
// registry.
class ElementManagerOnTiny : public testing::Test {
protected:
    void SetUp() override {
        MakeManagerOnTheTinyPhantom();
        ProgressIndicator unload;
        ElementManager::UnloadElements(unload);
    }
    void TearDown() override {
        ProgressIndicator unload;
        ElementManager::UnloadElements(unload);
        // Takes back the processor count a test may have set, so that it does not reach later
        // tests.
        SetElementLoaderProcessorCount(std::nullopt);
    }
};

TEST_F(ElementManagerOnTiny, TheCatalogueHoldsTheManifestsElementsAndARepeatedKeyItsFirstRecord) {
    // The path is given '/' as its separator, because with the default one the dot in
    // "Elements.ykd" would split the name into two keys.
    const ptree& entry = phantom::Manifest().get_child("files").get_child(ptree::path_type("Elements.ykd", '/'));
    for (const char* which : {"first", "last"}) {
        const ptree& e = entry.get_child(which);
        Element* element = Element::Find(e.get<std::int32_t>("key"));
        ASSERT_NE(element, nullptr) << which;
        EXPECT_EQ(element->GetUid(), e.get<std::int32_t>("uid")) << which;
    }
    Element* heart = Element::Find(2000103);
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->GetName(), "Heart") << "the second record of the key is dropped";
    EXPECT_EQ(heart->GetTag(), 0);
    EXPECT_EQ(heart->GetParentUid(), ChestUid);
    EXPECT_EQ(heart->GetSearchTerm(), "heart");
    EXPECT_EQ(Element::Find(2000205)->GetName(), "Thyroid Gland");
    EXPECT_EQ(Element::Find(2000101)->GetSynonyms(), std::vector<String>{String("LEFT LUNG")});
    EXPECT_FALSE(Element::Find(2000300)->IsSearchable());
    EXPECT_TRUE(Element::Find(2000301)->IsSearchable());
    EXPECT_EQ(Element::Find(AnatomyRootUid)->GetName(), "Anatomy");
    EXPECT_EQ(Element::Find(2000199), nullptr) << "the stray structure is in no catalogue";
}

TEST_F(ElementManagerOnTiny, TheSearchIndexMapsTheSearchNamesOfKnownUids) {
    const ElementManager::SearchIndex index = ElementManager::Get().GetSearchIndex();
    const std::multimap<std::string, std::int32_t> expected = {{"Cardiac muscle", 2000103},
                                                               {"Cor", 2000103},
                                                               {"Encephalon", 2000201},
                                                               {"Pulmo dexter", 2000102},
                                                               {"Pulmo sinister", 2000101}};
    for (const auto& [name, uid] : expected) {
        const auto range = index.equal_range(String(name));
        // Checked before range.first is read, as an empty range would have no element to read.
        ASSERT_EQ(std::distance(range.first, range.second), 1) << name;
        EXPECT_EQ(range.first->second, Element::Find(uid)) << name;
    }
    EXPECT_EQ(index.count(String("Nothing at all")), 0u) << "its uid is in no catalogue";
    // The pair whose name is missing from the index is still in the table of names: the index
    // leaves out unknown uids, the table does not.
    EXPECT_EQ(ElementManager::Get().GetSearchNames().count(1999999), 1u) << "the table keeps every pair";
}

TEST_F(ElementManagerOnTiny, ChestLoadsEveryStructureWithItsMeshIntoTheGroup) {
    ElementGroup group(String("Anatomical Structures"), true, AnatomyRootUid);
    ProgressIndicator progress;
    testsupport::LogCapture log;
    ASSERT_TRUE(ElementManager::LoadBodyAreaElements(&group, progress, PhantomFile("Y2.zip.tiny")));

    std::set<std::int32_t> expectedMembers;
    std::map<std::int32_t, std::int64_t> expectedPoints;
    // Expected progress, worked out from the manifest: 1 for a record read and 2 more if it has
    // points and its uid is in the catalogue. The total is 3 per record regardless, so the count
    // can end below it: three records, one of them without points, give 3 + 3 + 1 = 7 of 9.
    std::int32_t count = 0;
    const auto structures = StructuresOf(2);
    for (const ptree* s : structures) {
        ++count;  // the record read
        const auto points = s->get<std::int64_t>("points");
        if (points == 0 || !s->get<bool>("in_catalogue")) continue;
        count += 2;
        expectedMembers.insert(s->get<std::int32_t>("uid"));
        // Added up rather than assigned, since a uid can have two records and its mesh is the
        // union of both.
        expectedPoints[s->get<std::int32_t>("uid")] += points;
    }
    EXPECT_EQ(progress.GetTotal(), 3 * static_cast<std::int32_t>(structures.size()));
    EXPECT_EQ(progress.GetCount(), count);
    // The set is sorted and has no repeats, and MemberUids sorts but keeps repeats, so a uid filed
    // twice in the group fails the comparison.
    EXPECT_EQ(MemberUids(group), std::vector<std::int32_t>(expectedMembers.begin(), expectedMembers.end()))
        << "the two-record uid is a member once";
    for (const auto& [uid, points] : expectedPoints) {
        Element* element = Element::Find(uid);
        const ComplexObject::Pointer mesh = element->GetObject();
        ASSERT_TRUE(mesh) << uid;
        EXPECT_EQ(mesh->GetPointCount(), points) << uid << ": the union of its records";
        EXPECT_EQ(element->GetKind(), Element::KindReference);
    }
    EXPECT_TRUE(log.HasMessage("Object 2000111 Missing Structure"));
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("2000199") != std::string::npos; }),
              0)
        << "the unknown uid is skipped silently";

    // The mesh list must hold the same uids as the group; it is sorted here because its order is
    // the subject of the next test.
    std::vector<std::int32_t> meshUids = Uids(Element::GetMeshList());
    std::vector<std::int32_t> sorted = meshUids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<std::int32_t>(expectedMembers.begin(), expectedMembers.end()));
}

TEST_F(ElementManagerOnTiny, TheMeshListFollowsRegistryOrderWhateverOrderTheJobsFinish) {
    ElementGroup group(String("Order"), false, AnatomyRootUid);
    ProgressIndicator progress;
    ASSERT_TRUE(ElementManager::LoadBodyAreaElements(&group, progress, PhantomFile("Y2.zip.tiny")));
    // The registry's order is that of a copy taken through the visibility
    // list: show every mesh element and read the order back.
    std::vector<Element*> meshes = Element::GetMeshList();
    std::set<Element*> withMesh(meshes.begin(), meshes.end());
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    // Sets the flag directly on each mesh element, so that all of them appear in the serialized
    // list.
    for (Element* element : meshes) element->shownLeft = true;
    ASSERT_TRUE(Element::SerializeVisibilityList(true, root));
    std::vector<Element*> registryOrder;
    for (auto* object = root->FirstChildElement("VisibilityList")->FirstChildElement("Object"); object;
         object = object->NextSiblingElement("Object")) {
        Element* element = Element::Find(object->IntAttribute("UID"));
        // The serialized list may name elements without a mesh; these are left out so that the two
        // orders can be compared one to one.
        if (withMesh.count(element)) registryOrder.push_back(element);
    }
    EXPECT_EQ(meshes, registryOrder);
    // The flags set above sit on elements that outlast this test.
    Element::HideAll();
}

TEST_F(ElementManagerOnTiny, UnloadingReleasesEveryMeshAndAReloadGivesTheSameResult) {
    // Returns uids and point counts instead of pointers, so the first result can still be compared
    // after the meshes are released. The group lives only for the length of the call.
    const auto load = [] {
        ElementGroup group(String("Reload"), false, AnatomyRootUid);
        ProgressIndicator progress;
        EXPECT_TRUE(ElementManager::LoadBodyAreaElements(&group, progress, PhantomFile("Y2.zip.tiny")));
        std::map<std::int32_t, std::int64_t> points;
        for (Element* element : Element::GetMeshList()) points[element->GetUid()] = element->GetObject()->GetPointCount();
        return std::make_pair(MemberUids(group), points);
    };
    const auto first = load();
    // Shows one element so that the check after unloading has something to find hidden.
    Element::SetVisible(Element::Find(2000101), {.left = true, .emit = true});
    ProgressIndicator progress;
    ElementManager::UnloadElements(progress);
    EXPECT_TRUE(Element::GetMeshList().empty());
    // Unlike loading, which can end below its total, unloading has to bring the count all the way
    // up.
    EXPECT_EQ(progress.GetCount(), progress.GetTotal());
    for (const auto& [uid, points] : first.second) {
        EXPECT_FALSE(Element::Find(uid)->GetObject()) << uid;
        EXPECT_FALSE(Element::Find(uid)->GetWorkingObject()) << uid;
        EXPECT_FALSE(Element::Find(uid)->GetSecondaryObject()) << uid;
    }
    EXPECT_FALSE(Element::Find(2000101)->shownLeft) << "unloading hides everything";
    // The same archive is read a second time into the elements just emptied; members and point
    // counts must match the first load.
    EXPECT_EQ(load(), first);
}

TEST_F(ElementManagerOnTiny, PoolsOfOneAndOfFourLoadTheSame) {
    const auto load = [](unsigned processors) {
        SetElementLoaderProcessorCount(processors);
        ElementGroup group(String("Pool"), false, AnatomyRootUid);
        ProgressIndicator progress;
        EXPECT_TRUE(ElementManager::LoadBodyAreaElements(&group, progress, PhantomFile("Y2.zip.tiny")));
        std::map<std::int32_t, std::int64_t> points;
        // Gathered before the unload below, after which the elements no longer have an object to
        // ask.
        for (Element* element : Element::GetMeshList()) points[element->GetUid()] = element->GetObject()->GetPointCount();
        ProgressIndicator unload;
        ElementManager::UnloadElements(unload);
        return std::make_tuple(MemberUids(group), points, progress.GetCount(), Uids(Element::GetMeshList()));
    };
    SetElementLoaderProcessorCount(1);
    // The pool takes half the processors but at least one thread: 1 gives 1, 8 gives 4.
    EXPECT_EQ(ElementLoaderThreadCount(), 1u) << "half of one processor is still one thread";
    SetElementLoaderProcessorCount(8);
    EXPECT_EQ(ElementLoaderThreadCount(), 4u);
    // Compares a pool of one thread with a pool of four, as 2 processors halve to 1 and 8 to 4.
    EXPECT_EQ(load(2), load(8));
    EXPECT_EQ(std::get<2>(load(1)), std::get<2>(load(8)));
}

// The main thread copies the group while the pool fills it; the thread
// sanitizer build shows whether that is safe.
TEST_F(ElementManagerOnTiny, TheGroupCanBeCopiedWhileThePoolFillsIt) {
    // Eight processors give four loading threads, so the group is filled by several at once while
    // it is copied.
    SetElementLoaderProcessorCount(8);
    ElementGroup group(String("Copied"), true, AnatomyRootUid);
    ProgressIndicator progress;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        EXPECT_TRUE(ElementManager::LoadBodyAreaElements(&group, progress, PhantomFile("Y2.zip.tiny")));
        done = true;
    });
    std::size_t largest = 0;
    while (!done) {
        // GetElements returns lists keyed by parent, so this size counts parents, not elements: 0
        // before the first is filed and 1 afterwards.
        largest = std::max(largest, group.GetElements().size());
        ElementManager::GetGroups();
        ElementManager::ClearGroupMaps();
    }
    // Joined before the final count, and before the group and progress that the thread refers to
    // go out of scope.
    loader.join();
    EXPECT_EQ(group.GetElementCount(), 9u);
    EXPECT_LE(largest, 1u) << "every chest structure is filed under the chest";
}

TEST_F(ElementManagerOnTiny, HighlightVisibilityAndSelectionChangesClearTheViewCaches) {
    ElementGroup group(String("Cached Views"), true, AnatomyRootUid);
    Element* member = Element::Find(2000101);
    ElementGroup::AddElement(&group, member, false);
    // Each entry is one kind of change to the member that must invalidate the group's cached
    // views. The lambdas refer to the local pointer, so they are run inside this test.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"highlight", [&] { Element::Highlight(member, false, true); }},
        {"visibility", [&] { Element::SetVisible(member, {.right = true, .emit = true}); }},
        {"selection", [&] { Element::AddToSelection({member}); }},
    };
    for (const auto& [what, change] : changes) {
        // A new valid record is stored on each round, because the change before it has already
        // cleared the last one. Reading it back as invalid then proves that this change alone did
        // it.
        ElementGroup::ViewRecord record;
        record.valid = true;
        group.StoreViewRecord(5, record);
        change();
        EXPECT_FALSE(group.GetViewRecord(5).valid) << what;
    }
    // Highlight, selection and visibility belong to an element that other tests use as well, so
    // they are undone.
    Element::ClearHighlights(false);
    Element::ClearSelection();
    Element::HideAll();
}

TEST(ElementManagerPaths, TheFilesLieBelowTheDataFolder) {
    // WorkingDirectory is global: it is saved and put back. The checks are EXPECT, not ASSERT, so
    // a failure still reaches the line that restores it.
    const String saved = WorkingDirectory;
    WorkingDirectory = "C:\\Viewer Home";
    EXPECT_EQ(std::string(ElementsPath()), "C:\\Viewer Home\\Viewer\\Data\\Elements.ykd");
    // The area number goes into the file name as it is, without padding: 12 gives Y12.
    EXPECT_EQ(std::string(BodyAreaElementsPath(12)), "C:\\Viewer Home\\Viewer\\Data\\Y12.zip.tiny");
    WorkingDirectory = saved;
}

// --- Hand-made archives ---

class ElementManagerArchives : public ElementManagerOnTiny {
protected:
    // Loading another table replaces the search names; the tiny phantom's
    // table is read again so that later tests find them as the program
    // started with them.
    void TearDown() override {
        // The base class then unloads the meshes; the table is read again before that.
        ElementManager::Get().LoadElements(PhantomFile("Elements.ykd"));
        ElementManagerOnTiny::TearDown();
    }
    // Writes to one fixed name in the test's own folder, so a second call in a test replaces the
    // first archive. It returns a value, so ASSERT, which needs a void function, cannot be used
    // here.
    String Archive(const std::vector<MeshArchiveRecord>& records, const testsupport::ArchiveDamage& damage = {}) {
        const String path((work.Path() / "Y9.zip.tiny").string());
        EXPECT_TRUE(testsupport::WriteMeshArchive(path, records, damage));
        return path;
    }
    // The undamaged records of the chest archive, read anew for each test, so a test can change
    // its copy.
    std::vector<MeshArchiveRecord> chest = testsupport::ReadMeshArchive(PhantomFile("Y2.zip.tiny"));
    testsupport::WorkingDirectoryScope work;
};

TEST_F(ElementManagerArchives, ACountOfZeroIsTrueWithATotalOfZero) {
    ElementGroup group(String("Empty"), false, AnatomyRootUid);
    ProgressIndicator progress;
    // A starting value that no load here would give, so the 0 expected below shows that the loader
    // set the total itself.
    progress.SetTotal(99);
    EXPECT_TRUE(ElementManager::LoadBodyAreaElements(&group, progress, Archive({})));
    EXPECT_EQ(progress.GetTotal(), 0);
    EXPECT_EQ(group.GetElementCount(), 0u);
}

TEST_F(ElementManagerArchives, AMissingOrEmptyArchiveIsFalseAndTouchesNothing) {
    ElementGroup group(String("Missing"), false, AnatomyRootUid);
    ProgressIndicator progress;
    progress.SetTotal(99);
    EXPECT_FALSE(ElementManager::LoadBodyAreaElements(&group, progress, String((work.Path() / "Y7.zip.tiny").string())));
    // A file that exists but has no bytes must be treated like a missing one: false, with the
    // total of 99 left alone.
    work.WriteText("Y8.zip.tiny", "");
    EXPECT_FALSE(ElementManager::LoadBodyAreaElements(&group, progress, String((work.Path() / "Y8.zip.tiny").string())));
    EXPECT_EQ(progress.GetTotal(), 99);
}

// The damage is applied while the archive is written; flipByte changes the finished file
// afterwards.
struct DamageCase {
    const char* name;
    testsupport::ArchiveDamage damage;
    bool flipByte;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// The base already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ElementManagerDamage : public ElementManagerArchives, public testing::WithParamInterface<DamageCase> {};

// A damaged archive is false, keeps the meshes attached before the damage,
// and allocates nothing near what its lengths claim (4 GiB): a child process
// whose allocations are capped at 1 GiB loads it. (The cap leaves room for
// the threads VTK's SMP backend starts; it dies when it cannot start one.)
TEST_P(ElementManagerDamage, IsFalseWithoutCrashOrHugeAllocation) {
    const DamageCase& c = GetParam();
    String path = Archive(chest, c.damage);
    if (c.flipByte) {
        // Opened for both reading and writing, which keeps the contents; output alone would
        // truncate the file.
        std::fstream file(fs::path(path.c_str()), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(std::streamoff(fs::file_size(fs::path(path.c_str())) / 2));
        char byte = 0;
        // A file stream needs a seek between writing and reading. This one also puts the read
        // position on the middle byte.
        file.seekg(file.tellp());
        file.read(&byte, 1);
        // Reading moved the position one byte on, so it steps back to write over the same byte.
        file.seekp(-1, std::ios::cur);
        // XOR with a value other than zero changes the byte whatever it was.
        byte = char(byte ^ 0x5A);
        file.write(&byte, 1);
    }
    testsupport::InChildProcess([&] {
        // 1 << 30 bytes is 1 GiB, a quarter of what a length of all ones claims. It is installed
        // inside the child, so the parent's allocations are not limited.
        const testsupport::AllocationCap cap(std::size_t(1) << 30);
        // If the cap were not in place, the later check that it was not exceeded would prove
        // nothing.
        ASSERT_TRUE(cap.Installed());
        ElementGroup group(String("Damaged"), false, AnatomyRootUid);
        ProgressIndicator progress;
        testsupport::LogCapture log;
        EXPECT_FALSE(ElementManager::LoadBodyAreaElements(&group, progress, path));
        EXPECT_FALSE(cap.Exceeded());
        // A plain build refuses the huge allocation with bad_alloc, which the
        // loader would log; the damage must be found by reading instead.
        for (const std::string& message : log.Messages())
            EXPECT_EQ(message.find("Unable to read"), std::string::npos) << message;
        // A flipped byte in the middle may spoil any part of what follows, so the first mesh is
        // checked only where the damage is known to lie elsewhere.
        if (!c.flipByte) {
            EXPECT_TRUE(Element::Find(2000101)->GetObject()) << "the first record's mesh stays attached";
            EXPECT_EQ(group.Contains(2000101), Element::Find(2000101));
        }
    });
}

// One archive ends inside its last record, one claims 4294967295 bytes for its last record, one
// claims as many records, and one is complete apart from a changed byte in the middle.
INSTANTIATE_TEST_SUITE_P(
    Archives, ElementManagerDamage,
    testing::Values(DamageCase{"CutMidRecord", {.cutFromLast = 100}, false},
                    DamageCase{"LengthOfAllOnes", {.lastLength = 0xFFFFFFFF}, false},
                    DamageCase{"CountOfAllOnes", {.count = 0xFFFFFFFF}, false},
                    DamageCase{"FlippedByte", {}, true}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// --- The element table read again ---

// A table of the given (key, uid, name) records and search names.
void WriteTable(const String& path, const std::vector<std::tuple<std::int32_t, std::int32_t, std::string>>& records,
                const std::vector<std::pair<std::int32_t, std::string>>& names, bool searchable = true) {
    // Fields are written in the order LoadElements reads them, so the two must change together.
    // Each record gets the chest as its parent, the tag 4 and the colour (10, 20, 30), which a
    // test below looks for.
    EncryptedFileWriter file(path, ReferenceDataCipherName(), ElementsPassPhrase(), ElementsSalt());
    Poco::BinaryWriter& out = file.GetWriter();
    WriteInt32(out, static_cast<std::uint32_t>(records.size()));
    for (const auto& [key, uid, name] : records) {
        WriteInt32(out, key);
        WriteInt32(out, uid);
        WriteInt32(out, std::int32_t(ChestUid));
        WriteInt32(out, std::int32_t(4));
        WriteColor(out, Color(10, 20, 30, 255));
        WriteBool(out, searchable);
        WriteString(out, String(name));
        WriteString(out, String(""));
        WriteInt32(out, std::uint32_t(0));
    }
    // The search names come after the records, as a count and then pairs of uid and name.
    WriteInt32(out, static_cast<std::uint32_t>(names.size()));
    for (const auto& [uid, name] : names) {
        WriteInt32(out, uid);
        WriteString(out, String(name));
    }
    // Close is checked because a table that was not fully written would spoil the test. ASSERT
    // leaves this function only; the calling test goes on.
    ASSERT_TRUE(file.Close());
}

TEST_F(ElementManagerArchives, AnElementFoundBeforeTheTableKeepsItsAddressAndGainsTheRecord) {
    // Created before any table names it, and held by a group through its pointer. The load must
    // fill in this very object: a replacement would leave the group with the old one.
    Element* early = Element::FindOrCreate(7100001);
    ElementGroup holder(String("Holder"), false, AnatomyRootUid);
    ElementGroup::AddElement(&holder, early, false);
    const String path((work.Path() / "Table.ykd").string());
    // Key 7100001 comes twice, so "Late" has to be dropped, and the last argument makes the
    // elements unsearchable.
    WriteTable(path, {{7100001, 7100001, "Early"}, {7100002, 7100002, "Hidden"}, {7100001, 7100001, "Late"}},
               {{7100002, "Unsearchable Alias"}}, false);
    ElementManager::Get().LoadElements(path);
    EXPECT_EQ(Element::Find(7100001), early);
    EXPECT_EQ(early->GetName(), "Early") << "the first record of a key wins";
    EXPECT_EQ(early->GetTag(), 4);
    EXPECT_EQ(early->GetParentUid(), ChestUid);
    EXPECT_EQ(early->GetTableColor(), Color(10, 20, 30, 255));
    EXPECT_EQ(holder.Contains(7100001), early);
    EXPECT_NE(Element::Find(2000101), nullptr) << "elements of the earlier table stay";
    const ElementManager::SearchIndex index = ElementManager::Get().GetSearchIndex();
    ASSERT_EQ(index.count(String("Unsearchable Alias")), 1u) << "unsearchable elements are indexed too";
    EXPECT_EQ(index.find(String("Unsearchable Alias"))->second, Element::Find(7100002));
    // "Cor" comes from the phantom's table, loaded earlier; this table does not contain it.
    EXPECT_EQ(index.count(String("Cor")), 1u) << "the index is never emptied";
}

TEST_F(ElementManagerArchives, ATableThatDoesNotReadSoundlyLeavesTheRegistryAsItWas) {
    const String path((work.Path() / "Cut.ykd").string());
    WriteTable(path, {{7200001, 7200001, "Never"}}, {});
    // The table is written whole and then loses its last five bytes, so the loader has to notice a
    // file that ends too early.
    fs::resize_file(fs::path(path.c_str()), fs::file_size(fs::path(path.c_str())) - 5);
    testsupport::LogCapture log;
    ElementManager::Get().LoadElements(path);
    // No record of the cut table may be entered, and the elements of the earlier one must stay as
    // they were.
    EXPECT_EQ(Element::Find(7200001), nullptr);
    EXPECT_EQ(Element::Find(2000103)->GetName(), "Heart");
    EXPECT_TRUE(log.HasMessage("Unable to read " + std::string(path)));
}

// Element::Find on another thread waits while a table is read.
TEST_F(ElementManagerArchives, FindWaitsForTheTable) {
    const String path((work.Path() / "Wait.ykd").string());
    std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> records;
    // Many records, with keys 7300000 to 7319999, make the load long enough for the lookups below
    // to fall within it.
    for (std::int32_t i = 0; i < 20000; ++i) records.emplace_back(7300000 + i, 7300000 + i, "Many");
    WriteTable(path, records, {});
    std::atomic<bool> started{false};
    std::thread reader([&] {
        // Set before the load begins, so the main thread may look up too early; the check below
        // allows for that.
        started = true;
        ElementManager::Get().LoadElements(path);
    });
    while (!started) std::this_thread::yield();
    // Either the table is not yet being read (none of its elements) or it is
    // in whole: never a part of it.
    Element* first = Element::Find(7300000);
    // The first key is looked up before the last. If the first is found, the last must be there
    // too; if it is missing, the load may still happen between the two calls, so a last one found
    // alone is no error.
    Element* last = Element::Find(7300000 + 19999);
    reader.join();
    EXPECT_TRUE(!first || last);
    // After the join the load is over, so the last record must be present whatever the lookups
    // above saw.
    EXPECT_NE(Element::Find(7300000 + 19999), nullptr);
}

}  // namespace
