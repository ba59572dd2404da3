#pragma once
// The structures of a body area's mesh archive for the scene benchmarks:
// each record's mesh, attached to a custom structure of its own colour and
// shown on both sides.
#include <cstdint>
#include <functional>
#include <vector>

#include "anatomy/reference/MeshArchiveRecords.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "foundation/codec/EncryptedFile.h"
#include "gl/meshes/ComplexObject.h"
#include "volume/elements/Element.h"

namespace anatomybench {

// The archive's records, decrypted, in file order.
inline std::vector<MeshArchiveRecord> DecryptedArchiveRecords(const String& archive) {
    std::vector<MeshArchiveRecord> records;
    EncryptedFileReader file(archive, ReferenceDataCipherName(), ElementsPassPhrase(), ElementsSalt());
    std::uint32_t count = 0;
    ReadMeshArchiveCount(file.GetReader(), count);
    for (std::uint32_t i = 0; i < count; ++i) {
        MeshArchiveRecord record;
        if (!ReadMeshArchiveRecord(file.GetReader(), record)) break;
        records.push_back(std::move(record));
    }
    return records;
}

// Calls add(structure) for every mesh of the archive at `archive`; returns
// how many there were.
inline int ShowArchiveStructures(const String& archive, const std::function<void(Element*)>& add) {
    EncryptedFileReader file(archive, ReferenceDataCipherName(), ElementsPassPhrase(), ElementsSalt());
    std::uint32_t count = 0;
    ReadMeshArchiveCount(file.GetReader(), count);
    int shown = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        MeshArchiveRecord record;
        if (!ReadMeshArchiveRecord(file.GetReader(), record)) break;
        const ComplexObject::Pointer mesh = ComplexObject::Create(String(record.bytes));
        if (!mesh || mesh->GetPointCount() == 0) continue;
        Element* element = Element::CreateCustom("Chest structure");
        element->SetColor(Color(std::uint8_t(40 + 3 * i), std::uint8_t(200 - 2 * i), 90, 255));
        Element::AttachObject(element, mesh, Element::KindReference);
        Element::SetVisible(element, {.left = true, .right = true});
        add(element);
        ++shown;
    }
    return shown;
}

}  // namespace anatomybench
