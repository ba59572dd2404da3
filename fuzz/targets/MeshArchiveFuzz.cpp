// Body-area mesh archives: the record count, each record's uid, length and
// bytes read in bounded chunks, and each record's bytes parsed as the
// loader's jobs parse them. The input is the decrypted record stream; a
// record that reads whole must hold exactly the bytes its length claims.
#include <sstream>
#include <string>

#include "anatomy/reference/MeshArchiveRecords.h"
#include "targets/MeshFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    meshfuzz::QuietVtk();
    std::istringstream stream(std::string(fuzzsupport::Text(data, size)), std::ios::binary);
    Poco::BinaryReader reader(stream, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
    std::uint32_t count = 0;
    if (!ReadMeshArchiveCount(reader, count)) return 0;
    std::size_t consumed = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        MeshArchiveRecord record;
        if (!ReadMeshArchiveRecord(reader, record)) {
            if (!record.bytes.empty()) fuzzsupport::Broken("a record that failed leaves no bytes");
            break;
        }
        consumed += 8 + record.bytes.size();
        if (consumed > size) fuzzsupport::Broken("a record holds no more bytes than the input");
        const ComplexObject object{record.bytes};
        meshfuzz::CheckLoaded(&object, false);
    }
    return 0;
}
