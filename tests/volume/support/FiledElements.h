#pragma once
// Registry elements filed under a chosen parent uid, entered as the element
// table enters its records, for the tests of what groups do by parent uid.
#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <cstdint>
#include <sstream>

#include "foundation/codec/EncryptedRecords.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementTable.h"

namespace testsupport {

// The element of that uid, made or updated with the parent uid, colour and name.
inline Element* FiledElement(std::int32_t uid, std::int32_t parentUid, const Color& colour = Color(255, 0, 255, 255),
                             const String& name = "") {
    std::ostringstream out;
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    WriteInt32(writer, uid);
    WriteInt32(writer, parentUid);
    WriteInt32(writer, std::int32_t(0));
    WriteColor(writer, colour);
    WriteBool(writer, true);
    WriteString(writer, name);
    WriteString(writer, "");
    WriteInt32(writer, std::uint32_t(0));
    writer.flush();
    std::istringstream in(out.str());
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    {
        auto guard = elementtable::LockRegistry();
        elementtable::EnterLocked(uid, Element::Read(reader));
    }
    Element* element = Element::Find(uid);
    element->SetColor(colour);
    return element;
}

}  // namespace testsupport
