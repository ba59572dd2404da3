// The lengths a peer declares, followed before DCMTK reads them: streams a
// real peer sends pass whatever their chunking; a declared length beyond the
// server's bounds is refused at the header that declares it.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "import/server/PduLengthGuard.h"
#include "import/support/RawDicomPeer.h"

namespace {

using namespace importtest;

struct DeclaredStream {
    std::string name;
    std::string (*bytes)();
    // Empty when the stream passes; else a piece of the refusal's text.
    std::string refusal;
};

void PrintTo(const DeclaredStream& stream, std::ostream* out) { *out << stream.name; }

std::string CommandPdu(const std::string& command) { return Pdu(0x04, Pdv(3, command)); }

std::string StoreWithData() {
    return AssociateRequest() + CommandPdu(StoreCommand()) + Pdu(0x04, Pdv(2, std::string(4000, 'd'))) +
           Pdu(0x05, std::string(4, '\0'));
}

// The command in two fragments, in two PDUs, the cut inside an element's
// header, and a data PDV in the same PDU as the last fragment.
std::string CommandInFragments() {
    const std::string command = StoreCommand();
    return AssociateRequest() + Pdu(0x04, Pdv(1, command.substr(0, 13))) +
           Pdu(0x04, Pdv(3, command.substr(13)) + Pdv(2, std::string(100, 'd')));
}

std::string DataPduAtTheMaximum() {
    return AssociateRequest() + CommandPdu(StoreCommand()) +
           Pdu(0x04, Pdv(2, std::string(PduLengthGuard::MaximumReceivePdu - 6, 'd')));
}

// A data set's own elements may be long: they are DCMTK's to read as they come.
std::string LongElementInADataSet() {
    return AssociateRequest() + CommandPdu(StoreCommand()) +
           Pdu(0x04, Pdv(2, Little16(0x7fe0) + Little16(0x0010) + Little32(0xAF000000u) + std::string(64, 'p')));
}

std::string DataPduOfGigabytes() {
    return AssociateRequest() + CommandPdu(StoreCommand()) + std::string{4, 0} + Big32(0xAF000000u) +
           Pdv(2, std::string(64, 'd'));
}

std::string CommandElementOfGigabytes() {
    // After the command's group length, the UID of the instance.
    const std::string element = Little16(0) + Little16(0x1000) + Little32(0xAF000000u) + std::string(16, '1');
    return AssociateRequest() + CommandPdu(StoreCommand().substr(0, 12) + element);
}

// Every element small, the whole beyond the bound, over many fragments.
std::string CommandSetBeyondTheBound() {
    std::string stream = AssociateRequest();
    const std::string element = CommandElement(0x0900, std::string(1000, 'x'));
    for (int fragment = 0; fragment < 80; ++fragment) stream += Pdu(0x04, Pdv(1, element));
    return stream + CommandPdu(StoreCommand());
}

// A second command after a complete one starts its count afresh.
std::string CommandsEachWithinTheBound() {
    std::string stream = AssociateRequest();
    const std::string element = CommandElement(0x0900, std::string(30000, 'x'));
    for (int command = 0; command < 4; ++command) stream += Pdu(0x04, Pdv(1, element)) + CommandPdu(StoreCommand());
    return stream;
}

const std::string ElementOfGigabytes =
    Little16(0) + Little16(0x1000) + Little32(0xAF000000u) + std::string(16, '1');

// DCMTK reads the PDV that comes when it awaits a command as a command,
// whatever its flag says.
std::string DataFlaggedPdvInPlaceOfACommand() {
    return AssociateRequest() + Pdu(0x04, Pdv(0, ElementOfGigabytes));
}

// An echo announces no data set: what follows it is the next command.
std::string DataFlaggedPdvAfterAnEcho() {
    const std::string body = CommandElement(0x0002, UID_VerificationSOPClass) + CommandElement(0x0100, Little16(0x30)) +
                             CommandElement(0x0110, Little16(1)) + CommandElement(0x0800, Little16(0x0101));
    return AssociateRequest() + CommandPdu(CommandElement(0x0000, Little32(std::uint32_t(body.size()))) + body) +
           Pdu(0x04, Pdv(2, ElementOfGigabytes));
}

// Once a data set has ended, the next command is checked again; each data
// set's own long elements pass.
std::string StoresOneAfterTheOther() {
    const std::string data = Pdv(2, ElementOfGigabytes);
    return AssociateRequest() + CommandPdu(StoreCommand()) + Pdu(0x04, data) + CommandPdu(StoreCommand()) +
           Pdu(0x04, data) + Pdu(0x04, Pdv(0, Little16(0) + Little16(0x0900) + Little32(0xAF000000u)));
}

std::string PdvOverrunningItsPdu() {
    return AssociateRequest() + Pdu(0x04, Big32(5000) + std::string{1, 3} + StoreCommand());
}

std::string PdvShorterThanItsHeader() { return AssociateRequest() + Pdu(0x04, Big32(1) + std::string{1, 3}); }

std::string AssociationRequestOfGigabytes() {
    return std::string{1, 0} + Big32(0xF0000000u) + AssociateRequest().substr(6);
}

const DeclaredStream Streams[] = {
    {"StoreWithData", StoreWithData, ""},
    {"CommandInFragments", CommandInFragments, ""},
    {"DataPduAtTheMaximum", DataPduAtTheMaximum, ""},
    {"LongElementInADataSet", LongElementInADataSet, ""},
    {"CommandsEachWithinTheBound", CommandsEachWithinTheBound, ""},
    {"DataPduOfGigabytes", DataPduOfGigabytes, "a P-DATA-TF PDU of 2936012800 bytes"},
    {"CommandElementOfGigabytes", CommandElementOfGigabytes, "command element (0000,1000) of 2936012800 bytes"},
    {"CommandSetBeyondTheBound", CommandSetBeyondTheBound, "bound of 65536"},
    {"DataFlaggedPdvInPlaceOfACommand", DataFlaggedPdvInPlaceOfACommand,
     "command element (0000,1000) of 2936012800 bytes"},
    {"DataFlaggedPdvAfterAnEcho", DataFlaggedPdvAfterAnEcho, "command element (0000,1000) of 2936012800 bytes"},
    {"StoresOneAfterTheOther", StoresOneAfterTheOther, "command element (0000,0900) of 2936012800 bytes"},
    {"PdvOverrunningItsPdu", PdvOverrunningItsPdu, "a PDV item of 5000 bytes overruns its P-DATA-TF PDU"},
    {"PdvShorterThanItsHeader", PdvShorterThanItsHeader, "a PDV item of 1 bytes"},
    {"AssociationRequestOfGigabytes", AssociationRequestOfGigabytes, "a PDU of type 1 of 4026531840 bytes"},
};

class DeclaredLengths : public testing::TestWithParam<DeclaredStream> {};

TEST_P(DeclaredLengths, PassOrAreRefusedWhateverTheChunking) {
    const std::string stream = GetParam().bytes();
    for (const std::size_t chunk : {stream.size(), std::size_t(1), std::size_t(7), std::size_t(4096)}) {
        PduLengthGuard guard;
        bool passed = true;
        std::size_t offset = 0;
        for (; offset < stream.size() && passed; offset += chunk) {
            const std::size_t size = std::min(chunk, stream.size() - offset);
            passed = guard.Follow(reinterpret_cast<const std::uint8_t*>(stream.data() + offset), size);
        }
        EXPECT_EQ(passed, GetParam().refusal.empty()) << "in chunks of " << chunk << ": " << guard.Refusal().c_str();
        if (!GetParam().refusal.empty()) {
            EXPECT_NE(std::string(guard.Refusal().c_str()).find(GetParam().refusal), std::string::npos)
                << guard.Refusal().c_str();
            // And stays refused.
            EXPECT_FALSE(guard.Follow(reinterpret_cast<const std::uint8_t*>(stream.data()), 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, DeclaredLengths, testing::ValuesIn(Streams),
                         [](const testing::TestParamInfo<DeclaredStream>& info) { return info.param.name; });

}  // namespace
