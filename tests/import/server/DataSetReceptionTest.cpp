// Objects the server refuses once they have arrived: a data set whose element
// declares hundreds of megabytes in a few bytes, plain or deflated, a UID
// longer than a UID may be, sequences nested deeper than any object needs,
// identifiers that differ from the request's, instance UIDs that are no
// UIDs (a path, a NUL inside). The
// server writes a data set to its file as the bytes arrive and reads it back
// from there, so a declared length reserves nothing: the object is refused
// with its status and a log line naming the peer and the reason, the
// association goes on, and the server answers others.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "import/support/DeflatedBytes.h"
#include "import/support/RawDicomPeer.h"
#include "import/support/StoreServerFixture.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

namespace {

using namespace importtest;

constexpr std::uint32_t DeclaredBytes = 775u << 20;

std::string Identifiers(const std::string& sopInstance) {
    return ShortElement(0x0008, 0x0016, "UI", UID_CTImageStorage) + ShortElement(0x0008, 0x0018, "UI", sopInstance);
}

// The request's SOP Class and Instance UIDs (StoreCommand), then pixel data
// that declares DeclaredBytes and holds 16.
std::string DeclaringDataSet() {
    return Identifiers("1.2.3.4.5.6.7") + Little16(0x7FE0) + Little16(0x0010) + "OB" + std::string(2, '\0') +
           Little32(DeclaredBytes) + std::string(16, '\x55');
}

std::string OverlongInstanceUid() { return Identifiers("1.2.3.4.5.6.7" + std::string(200, '7')); }

std::string OtherInstanceUid() { return Identifiers("1.2.3.4.5.6.8"); }

// Sequences inside items inside sequences, undefined lengths all, far deeper
// than the stack of a recursive parser reaches; four megabytes.
std::string DeeplyNestedSequences() {
    const std::string level = Little16(0x0008) + Little16(0x1115) + "SQ" + std::string(2, '\0') +
                              Little32(0xFFFFFFFFu) + Little16(0xFFFE) + Little16(0xE000) + Little32(0xFFFFFFFFu);
    std::string nested;
    for (int count = 0; count < 200000; ++count) nested += level;
    return Identifiers("1.2.3.4.5.6.7") + nested;
}

// A data set in P-DATA-TF PDUs no longer than the server takes.
std::string DataSetPdus(const std::string& dataSet) {
    constexpr std::size_t Fragment = 65536;
    std::string pdus;
    for (std::size_t at = 0; at < dataSet.size(); at += Fragment) {
        const bool last = at + Fragment >= dataSet.size();
        pdus += Pdu(0x04, Pdv(last ? 2 : 0, dataSet.substr(at, Fragment)));
    }
    return pdus;
}

// The same bytes deflated, as the deflated transfer syntax carries them.
std::string DeflatedDeclaringDataSet() { return Deflated(DeclaringDataSet()); }

struct Refusal {
    std::string name;
    const char* transferSyntax;
    std::string (*dataSet)();
    int status;
    std::string reason;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedObject : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedObject, IsAnsweredAndLoggedWithoutReservingWhatItDeclares) {
    const Refusal reception = GetParam();
    testsupport::InChildProcess([&] {
        RunningServer server("declaring-" + reception.name, {LoopbackSetting(reception.name, FreePort())});
        testsupport::LogCapture log;
        // Well below the declared length, well above what a few server
        // threads and their arenas take.
        const testsupport::AllocationCap cap(std::size_t(512) << 20);
        ASSERT_TRUE(cap.Installed());
        {
            RawPeer peer(server.Port());
            ASSERT_TRUE(peer.Send(AssociateRequest(reception.transferSyntax)));
            ASSERT_EQ(peer.ReceivePduType(), 0x02) << "no A-ASSOCIATE-AC";
            ASSERT_TRUE(peer.Send(Pdu(0x04, Pdv(3, StoreCommand())) + DataSetPdus(reception.dataSet())));
            EXPECT_EQ(peer.ReceiveCommandStatus(), reception.status) << "no C-STORE-RSP refusing the object";
            // The association goes on: the peer releases it.
            ASSERT_TRUE(peer.Send(Pdu(0x05, std::string(4, '\0'))));
            EXPECT_EQ(peer.ReceivePduType(), 0x06) << "no A-RELEASE-RP";
        }
        EXPECT_FALSE(cap.Exceeded()) << "an allocation followed the declared length";
        EXPECT_EQ(Echo(server.Port()), 0);
        bool named = false;
        for (const std::string& message : log.Messages())
            named = named || (message.rfind("Refused the object 127.0.0.1:", 0) == 0 &&
                              message.find(" sent: " + reception.reason) != std::string::npos);
        EXPECT_TRUE(named) << "no log line names the peer and the reason: "
                           << ::testing::PrintToString(log.Messages());
        EXPECT_TRUE(FileNames(server.Scratch()).empty());
        EXPECT_TRUE(server.Received().empty());
    });
}

const Refusal Refusals[] = {
    {"DeclaringHundredsOfMegabytes", UID_LittleEndianExplicitTransferSyntax, DeclaringDataSet, 0xC000,
     "its data set cannot be read"},
    {"DeflatedDeclaringHundredsOfMegabytes", UID_DeflatedExplicitVRLittleEndianTransferSyntax,
     DeflatedDeclaringDataSet, 0xC000, "its data set cannot be read"},
    {"InstanceUidLongerThanAUid", UID_LittleEndianExplicitTransferSyntax, OverlongInstanceUid, 0xC000,
     "its SOP Instance UID is longer than a UID may be"},
    {"SequencesNestedDeeperThanAParserFollows", UID_LittleEndianExplicitTransferSyntax, DeeplyNestedSequences,
     0xC000, "its sequences nest more than 128 deep"},
    {"InstanceUidOtherThanTheRequests", UID_LittleEndianExplicitTransferSyntax, OtherInstanceUid, 0xA900,
     "its SOP Class or Instance UID differs from the request's"},
    {"InstanceUidClimbingFolders", UID_LittleEndianExplicitTransferSyntax, [] { return Identifiers("../../x"); },
     0x0106, "its SOP Instance UID is no UID"},
    {"StudyUidAnAbsolutePath", UID_LittleEndianExplicitTransferSyntax,
     [] { return Identifiers("1.2.3.4.5.6.7") + ShortElement(0x0020, 0x000D, "UI", "/etc/passwd"); }, 0x0106,
     "its Study Instance UID is no UID"},
    {"SeriesUidWithANulInside", UID_LittleEndianExplicitTransferSyntax,
     [] { return Identifiers("1.2.3.4.5.6.7") + ShortElement(0x0020, 0x000E, "UI", std::string("1.2\0/x", 6)); },
     0x0106, "its Series Instance UID is no UID"},
    {"InstanceUidWithANulInside", UID_LittleEndianExplicitTransferSyntax,
     [] { return Identifiers(std::string("1.2.3.4.5.6.7\0..", 16)); }, 0x0106, "its SOP Instance UID is no UID"},
};

INSTANTIATE_TEST_SUITE_P(Objects, RefusedObject, ::testing::ValuesIn(Refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

}  // namespace
