/*
 * Saves XML documents by turning them into text in memory and writing that text through a
 * temporary file. DocumentText serves both the writing and the comparison in SaveXmlIfChanged, so
 * an unchanged document matches its file byte for byte.
 */
#include "volume/data/XmlFileReplacement.h"

#include <tinyxml2.h>

#include <cstdint>
#include <string>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "foundation/files/FileReplacement.h"

bool SaveXmlReplacing(tinyxml2::XMLDocument& document, const String& path) {
    // The folders come first because the temporary file is created beside the target.
    MakeDirectoryPath(path);
    const bool saved = ReplaceFile(path, [&document](const String& temporary) {
        return WriteXmlDocument(document, temporary);
    });
    if (!saved) Log("Cannot save " + path);
    return saved;
}

namespace {

// The document as WriteXmlDocument writes it.
std::string DocumentText(const tinyxml2::XMLDocument& document) {
    // With no file given, the printer collects the text in memory; false turns compact output off,
    // which gives the indented form.
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    // CStrSize counts the terminating null, which must not reach the file: a size of 6 means 5
    // characters of text.
    return std::string(printer.CStr(), std::size_t(printer.CStrSize() - 1));
}

}  // namespace

bool SaveXmlIfChanged(const tinyxml2::XMLDocument& document, const String& path) {
    const std::string text = DocumentText(document);
    // The size first: most changed documents are told apart without reading.
    if (GetFileSize(path) == std::int64_t(text.size()) && ReadTextFile(path) == text) return true;
    MakeDirectoryPath(path);
    const bool saved =
        ReplaceFile(path, [&text](const String& temporary) { return WriteFileText(temporary, text); });
    if (!saved) Log("Cannot save " + path);
    return saved;
}

bool WriteXmlDocument(const tinyxml2::XMLDocument& document, const String& path) {
    return WriteFileText(path, DocumentText(document));
}
