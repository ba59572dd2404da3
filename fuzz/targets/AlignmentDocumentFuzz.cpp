// Alignment documents: read up to the first missing part, written back, and
// read again, which must then find every part. A scan's own alignment: what
// reads is written back and reads again the same.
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

    ScanAlignment scan;
    if (!ReadScanAlignmentDocument(document, scan)) return 0;
    tinyxml2::XMLDocument scanWritten;
    WriteScanAlignmentDocument(scanWritten, scan);
    tinyxml2::XMLPrinter scanPrinter;
    scanWritten.Print(&scanPrinter);
    tinyxml2::XMLDocument scanAgain;
    ScanAlignment scanReread;
    if (scanAgain.Parse(scanPrinter.CStr()) != tinyxml2::XML_SUCCESS || !ReadScanAlignmentDocument(scanAgain, scanReread))
        std::abort();
    return 0;
}
