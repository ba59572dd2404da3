// The reference-data files: the first byte chooses a file, the rest is its
// record stream. Even choices read the stream with the file's section
// readers (for the hierarchy: and build, sort and filter the tree); odd
// choices write it as a sound file with the file's key below a scratch
// working directory and run the file's loader on it.
#include <Poco/BinaryReader.h>

#include <climits>
#include <filesystem>
#include <sstream>
#include <string>
#include <unordered_set>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/ReferenceDataFile.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/reference/ReferenceRecords.h"
#include "anatomy/reference/TumorStagesFile.h"
#include "foundation/codec/EncryptedFile.h"
#include "foundation/files/File.h"
#include "support/FuzzSupport.h"

namespace {

// Takes a hierarchy through steps that build on each other: records into the table, children
// attached from the root, then sorting, filtering and expansion. The table holds its nodes behind
// smart pointers, so the raw root is good only while the table lives.
void ReadHierarchy(Poco::BinaryReader& reader) {
    HierarchyNodeTable table;
    ReadHierarchyNodes(reader, table);
    // Without a node there is no root: begin() of an empty table must not be dereferenced.
    if (table.empty()) return;
    HierarchyNode* root = table.begin()->second.get();
    root->AttachLoadedChildren(table);
    root->SortChildren();
    // The results are dropped; the calls only have to survive codes such as -1 and INT_MIN, which
    // has no positive counterpart in 32 bits.
    for (std::int32_t code : {0, 7, -1, INT_MIN}) root->MatchesFilter(code);
    root->ExpandToDepth(3);
    std::unordered_set<std::int32_t> expanded;
    root->CollectExpanded(expanded);
    root->RestoreExpanded(expanded);
    root->Find(7);
    // Goes over the table instead of the tree, so nodes the root never reached are checked too.
    for (const auto& [key, node] : table)
        if (node->depth > HierarchyNode::MaxDepth) fuzzsupport::Broken("no node hangs deeper than the limit");
}

void ReadSections(int file, Poco::BinaryReader& reader) {
    switch (file) {
    case 0: { BodyAreaDefinitionTable table; ReadBodyAreaDefinitions(reader, table); break; }
    case 1: {
        CellTypeTable names;
        TumorStageTable stages;
        // Both sections share one stream: the stages start where the names stopped, so the two
        // reads cannot change places.
        ReadNamedInts(reader, names);
        ReadTumorStages(reader, stages);
        break;
    }
    case 2: ReadHierarchy(reader); break;
    default: { DiagnosticInformationTables tables; ReadDiagnosticInformation(reader, tables); break; }
    }
}

void Load(int file, const std::string& records) {
    const String folder = String(fuzzsupport::ScratchFolder());
    WorkingDirectory = folder;
    const char* names[] = {"BodyAreas.ykd", "TumorStages.ykd", "Hierarchies.ykd", "DiagnosticInformation.ykd"};
    // Same order as the names above and the cases below, since one index serves all three.
    const ReferenceFileKey keys[] = {{BodyAreasPassPhrase(), BodyAreasSalt()},
                                     {TumorStagesPassPhrase(), TumorStagesSalt()},
                                     {HierarchiesPassPhrase(), HierarchiesSalt()},
                                     {DiagnosticInformationPassPhrase(), DiagnosticInformationSalt()}};
    const std::string data = std::string(folder) + "/Viewer/Data";
    std::filesystem::create_directories(data);
    {
        // The writer lives in a block of its own, so the file is closed before the loader opens
        // it.
        EncryptedFileWriter writer(data + "/" + names[file], ReferenceDataCipherName(), keys[file].passPhrase,
                                   keys[file].salt);
        writer.GetWriter().writeRaw(records);
        if (!writer.Close()) fuzzsupport::Broken("a file of records closes well");
    }
    switch (file) {
    case 0: LoadBodyAreaDefinitions(); break;
    case 1: LoadTumorStages(); break;
    case 2: { HierarchyState state; LoadHierarchies(state); break; }
    default: { DiagnosticInformationOnce once; LoadDiagnosticInformation(once); break; }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(fuzzsupport::Text(data + 1, size - 1));
    // The low two bits pick the file, the next bit the way in: byte 2 reads the hierarchy sections
    // directly, while byte 6 is file 2 again but 6 / 4 = 1 is odd, so it goes through Load.
    const int file = data[0] % 4;
    if ((data[0] / 4) % 2 == 0) {
        std::istringstream stream(rest, std::ios::binary);
        Poco::BinaryReader reader(stream, Poco::BinaryReader::NATIVE_BYTE_ORDER);
        ReadSections(file, reader);
    } else {
        Load(file, rest);
    }
    return 0;
}
