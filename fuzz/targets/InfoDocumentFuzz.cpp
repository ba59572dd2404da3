// ".info" documents of the information form: the bytes parsed (nothing for
// no bytes or text that is not XML), the "Document" found, the tree's
// expanded uids read, then written into a new document with its creation
// attributes, printed, parsed and read again: the same uids come back.
#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "info/hierarchy/ExpandedItems.h"
#include "info/infoform/InfoDocument.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    tinyxml2::XMLDocument document;
    if (!ParseInfoDocument(bytes, document)) return 0;
    if (size == 0) fuzzsupport::Broken("no bytes never parse");
    tinyxml2::XMLElement* root = FindInfoDocumentElement(document);
    if (!root) return 0;
    std::unordered_set<std::int32_t> uids;
    const bool hasItems = ReadExpandedItems(*root, uids);
    if (!hasItems && !uids.empty()) fuzzsupport::Broken("no HierarchyItems reads no uid");

    tinyxml2::XMLDocument written;
    tinyxml2::XMLElement* writtenRoot = NewInfoDocumentRoot(written, {"20260101 120000", "user", "host"});
    WriteExpandedItems(*writtenRoot, uids);
    tinyxml2::XMLPrinter printer(nullptr, false);
    written.Print(&printer);
    const std::string text(printer.CStr(), std::size_t(printer.CStrSize() - 1));

    tinyxml2::XMLDocument again;
    if (!ParseInfoDocument(std::vector<std::uint8_t>(text.begin(), text.end()), again))
        fuzzsupport::Broken("a written document parses");
    tinyxml2::XMLElement* againRoot = FindInfoDocumentElement(again);
    if (!againRoot) fuzzsupport::Broken("a written document has its Document");
    std::unordered_set<std::int32_t> reread;
    if (!ReadExpandedItems(*againRoot, reread)) fuzzsupport::Broken("a written document has HierarchyItems");
    if (reread != uids) fuzzsupport::Broken("the expanded uids come back as written");
    return 0;
}
