// Alignment documents: read up to the first missing part, written back, and
// read again, which must then find every part.
#include <tinyxml2.h>

#include <cstdlib>

#include "anatomy/scene/AlignmentDocument.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) return 0;
    AlignmentRecord record;
    ReadAlignmentDocument(document, record);
    tinyxml2::XMLDocument written;
    WriteAlignmentDocument(written, record);
    tinyxml2::XMLPrinter printer;
    written.Print(&printer);
    tinyxml2::XMLDocument again;
    if (again.Parse(printer.CStr()) != tinyxml2::XML_SUCCESS) std::abort();
    AlignmentRecord reread;
    if (ReadAlignmentDocument(again, reread) != AlignmentPart::Thresholds) std::abort();
    return 0;
}
