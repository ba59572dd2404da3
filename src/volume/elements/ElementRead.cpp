// One record of the element table.
#include <Poco/BinaryReader.h>

#include "foundation/codec/EncryptedRecords.h"
#include "volume/elements/Element.h"

std::unique_ptr<Element> Element::Read(Poco::BinaryReader& reader) {
    // Filled before any other thread can reach it, so no lock is taken.
    auto element = std::make_unique<Element>();
    ReadInt32(reader, element->uid);
    ReadInt32(reader, element->parentUid);
    ReadInt32(reader, element->tag);
    Color color = element->GetColor();
    ReadColor(reader, color);
    element->SetColor(color);
    element->tableColor = color;
    ReadBool(reader, element->searchable);
    ReadReferenceText(reader, element->name);
    ReadReferenceText(reader, element->searchTerm);
    std::uint32_t count = 0;
    ReadInt32(reader, count);
    // The count comes from the file: nothing is reserved for it, and the
    // first synonym that does not arrive ends the record.
    for (std::uint32_t i = 0; i < count && !reader.fail(); ++i) {
        String synonym;
        ReadReferenceText(reader, synonym);
        if (!reader.fail()) element->synonyms.push_back(std::move(synonym));
    }
    if (reader.fail()) return nullptr;
    return element;
}
