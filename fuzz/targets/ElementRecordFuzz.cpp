// Records of the element table, read one after the other from a plain stream
// as the element loader reads them out of the decrypted file, until one
// fails.
#include <Poco/BinaryReader.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "support/FuzzSupport.h"
#include "volume/elements/Element.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(fuzzsupport::Text(data, size)), std::ios::binary);
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    for (;;) {
        const std::unique_ptr<Element> element = Element::Read(reader);
        if (!element) {
            if (!reader.fail()) fuzzsupport::Broken("a record that gives no element fails the reader");
            return 0;
        }
        if (element->GetTableColor() != element->GetColor())
            fuzzsupport::Broken("a read element's table colour is its colour");
        // Each synonym took at least its four-byte length from the input.
        if (element->GetSynonyms().size() > size / 4) fuzzsupport::Broken("synonyms come only from bytes present");
        (void)element->GetSearchTerm();
    }
}
