// A data set whose element declares hundreds of megabytes in a few bytes.
// The server writes a data set to its file as the bytes arrive and reads it
// back from there, so a declared length reserves nothing: the object is
// refused with a log line naming the peer and the reason, the association
// goes on, and the server answers others.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "import/support/RawDicomPeer.h"
#include "import/support/StoreServerFixture.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

namespace {

using namespace importtest;

constexpr std::uint32_t DeclaredBytes = 775u << 20;

// An explicit-VR little-endian element with a 16-bit length.
std::string ShortElement(std::uint16_t group, std::uint16_t element, const char* vr, std::string value) {
    if (value.size() % 2) value += '\0';
    return Little16(group) + Little16(element) + vr + Little16(std::uint16_t(value.size())) + value;
}

// The request's SOP Class and Instance UIDs (StoreCommand), then pixel data
// that declares DeclaredBytes and holds 16.
std::string DeclaringDataSet() {
    return ShortElement(0x0008, 0x0016, "UI", UID_CTImageStorage) +
           ShortElement(0x0008, 0x0018, "UI", "1.2.3.4.5.6.7") + Little16(0x7FE0) + Little16(0x0010) + "OB" +
           std::string(2, '\0') + Little32(DeclaredBytes) + std::string(16, '\x55');
}

// The same bytes deflated, as the deflated transfer syntax carries them.
std::string DeflatedDeclaringDataSet() {
    const std::string plain = DeclaringDataSet();
    std::vector<char> buffer(plain.size() + 4096);
    DcmOutputBufferStream stream(buffer.data(), offile_off_t(buffer.size()));
    EXPECT_TRUE(stream.installCompressionFilter(ESC_zlib).good());
    EXPECT_EQ(stream.write(plain.data(), offile_off_t(plain.size())), offile_off_t(plain.size()));
    // The filter hands on what it deflated as the buffer is emptied.
    std::string deflated;
    do {
        stream.flush();
        void* bytes = nullptr;
        offile_off_t length = 0;
        stream.flushBuffer(bytes, length);
        deflated.append(static_cast<const char*>(bytes), std::size_t(length));
    } while (!stream.isFlushed());
    // A fragment has an even length; the padding follows the deflated stream's end.
    if (deflated.size() % 2) deflated += '\0';
    return deflated;
}

struct DeclaringReception {
    std::string name;
    const char* transferSyntax;
    std::string (*dataSet)();
};

void PrintTo(const DeclaringReception& reception, std::ostream* out) { *out << reception.name; }

class DataSetDeclaringHundredsOfMegabytes : public ::testing::TestWithParam<DeclaringReception> {};

TEST_P(DataSetDeclaringHundredsOfMegabytes, IsRefusedWithoutReservingThem) {
    const DeclaringReception reception = GetParam();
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
            ASSERT_TRUE(peer.Send(Pdu(0x04, Pdv(3, StoreCommand())) + Pdu(0x04, Pdv(2, reception.dataSet()))));
            EXPECT_EQ(peer.ReceiveCommandStatus(), 0xC000) << "no C-STORE-RSP refusing the object";
            // The association goes on: the peer releases it.
            ASSERT_TRUE(peer.Send(Pdu(0x05, std::string(4, '\0'))));
            EXPECT_EQ(peer.ReceivePduType(), 0x06) << "no A-RELEASE-RP";
        }
        EXPECT_FALSE(cap.Exceeded()) << "an allocation followed the declared length";
        EXPECT_EQ(Echo(server.Port()), 0);
        bool named = false;
        for (const std::string& message : log.Messages())
            named = named || (message.rfind("Refused the object 127.0.0.1:", 0) == 0 &&
                              message.find("sent: its data set cannot be read") != std::string::npos);
        EXPECT_TRUE(named) << "no log line names the peer and the reason: "
                           << ::testing::PrintToString(log.Messages());
        EXPECT_TRUE(FileNames(server.Scratch()).empty());
        EXPECT_TRUE(server.Received().empty());
    });
}

INSTANTIATE_TEST_SUITE_P(
    Syntaxes, DataSetDeclaringHundredsOfMegabytes,
    ::testing::Values(
        DeclaringReception{"ExplicitLittleEndian", UID_LittleEndianExplicitTransferSyntax, DeclaringDataSet},
        DeclaringReception{"Deflated", UID_DeflatedExplicitVRLittleEndianTransferSyntax, DeflatedDeclaringDataSet}),
    [](const ::testing::TestParamInfo<DeclaringReception>& info) { return info.param.name; });

}  // namespace
