// Writing the drawing file: the "Segments" document, printed without a
// declaration and compressed behind the length of its text.
#include <tinyxml2.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "anatomy/drawing/DrawColorBytes.h"
#include "anatomy/drawing/DrawMode.h"
#include "foundation/codec/CompressedBuffer.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "foundation/files/FileReplacement.h"

namespace {

void BuildDocument(const std::vector<DrawMode::Stroke>& strokes, tinyxml2::XMLDocument& document) {
    tinyxml2::XMLElement* segments = document.NewElement("Segments");
    // NewElement only creates the node; it is not part of the document's tree until it is inserted
    // here.
    document.InsertEndChild(segments);
    segments->SetAttribute("Created", LogFileTimeStamp().c_str());
    segments->SetAttribute("Count", int(strokes.size()));
    for (const DrawMode::Stroke& stroke : strokes) {
        tinyxml2::XMLElement* piece = segments->InsertNewChildElement("Piece");
        // An empty stroke still gets its Piece, with a Count of 0 and no Point children, so the
        // number of pieces matches the Count on Segments.
        piece->SetAttribute("Count", int(stroke.size()));
        for (std::size_t i = 0; i < stroke.size(); ++i) {
            const DrawMode::Point& p = stroke[i];
            tinyxml2::XMLElement* point = piece->InsertNewChildElement("Point");
            point->SetAttribute("Index", int(i));
            // tinyxml2 copies the attribute's text, so the temporary string behind c_str may end
            // with this statement.
            point->SetAttribute("Location", FormatVec3(p.position, "%x\\%y\\%z").c_str());
            const std::vector<std::uint8_t> rgba{ColorComponentByte(p.color.r), ColorComponentByte(p.color.g),
                                                 ColorComponentByte(p.color.b), ColorComponentByte(p.color.a)};
            point->SetAttribute("Color", BytesToHex(rgba).c_str());
            point->SetAttribute("PointSize", String(p.size).c_str());
        }
    }
}

// The file's bytes: the text's length (its terminating zero counted) as a
// little-endian int32, then the text, its zero and one more zero deflated.
bool EncodeDrawFile(const tinyxml2::XMLPrinter& printer, File& file) {
    // CStrSize includes the terminating zero, so 300 characters of text give a length of 301.
    const int length = printer.CStrSize();
    std::vector<std::uint8_t> text(printer.CStr(), printer.CStr() + length);
    // This zero is not part of the stored length: with a length of 301, the compressor is given
    // 302 bytes.
    text.push_back(0);
    std::vector<std::uint8_t> compressed;
    if (!CompressBytes(text, compressed)) return false;
    // Shifting fixes the byte order whatever the machine: 301 is 0x12D and is stored as 2D 01 00
    // 00.
    const std::uint8_t lengthBytes[4] = {std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
                                         std::uint8_t(length >> 24)};
    // The length has to go in first, and a failed Put there skips the second one.
    return file.Put(lengthBytes, 4) == BufferSuccess &&
           file.Put(compressed.data(), compressed.size()) == BufferSuccess;
}

}  // namespace

bool DrawMode::Save(const String& path) const {
    // The lock is held until the file is written, so the strokes cannot change between building
    // the document and saving it.
    std::lock_guard<HandOffRecursiveMutex> lock(lock_);
    tinyxml2::XMLDocument document;
    BuildDocument(strokes_, document);
    // Without a file the printer collects its text in memory, where EncodeDrawFile picks it up;
    // false asks for the indented form rather than the compact one.
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);

    File file;
    // Everything is encoded in memory before the target path is touched, so a failure here leaves
    // an earlier drawing as it was.
    if (!EncodeDrawFile(printer, file)) {
        Log("Cannot compress the drawing for " + path, true);
        return false;
    }
    // The old drawing stays until the new one is complete on disk.
    const bool saved = ReplaceFile(path, [&](const String& temporaryPath) {
        if (file.Save(temporaryPath) == BufferSuccess) return true;
        Log("Cannot write " + temporaryPath, true);
        return false;
    });
    if (!saved) Log("Drawing not saved: " + path, true);
    return saved;
}
