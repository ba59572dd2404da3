#pragma once
// The ".info" document of the information form: which structures are shown
// on which side and which tree nodes are expanded, under a root "Document"
// that records when, by whom and on which computer it was saved:
//   <Document CreationDateTime="20260101 120000" CreationUserName="..." CreationHostName="...">
//     <Synk> <VisibilityList> <Object UID=".." ShowLeft=".." ShowRight=".."/> ... </VisibilityList> </Synk>
//     <HierarchyItems> <Item HUID=".."/> ... </HierarchyItems>
//   </Document>
// The scene controller writes and reads "Synk", the tree "HierarchyItems";
// this file holds what is the document's own: its name, its root and the
// reading of its bytes. Pure: no file, no state.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

// The document's extension.
inline constexpr const char* InfoExtension = ".info";
// The time stamp's format: UTC, "20260101 120000".
inline constexpr const char* InfoTimeFormat = "%Y%m%d %H%M%S";

// The path with ".info" appended unless it already ends with it; only the
// end counts, so a folder named "x.info" changes nothing.
String InfoDocumentPath(const String& path);

// Who saved the document, when and where.
struct InfoCreation {
    String dateTime;  // InfoTimeFormat
    String userName;
    String hostName;
};

// A new root "Document" with the three creation attributes in this order,
// made the document's root. The creation attributes are never read back.
tinyxml2::XMLElement* NewInfoDocumentRoot(tinyxml2::XMLDocument& document, const InfoCreation& creation);

// The file's bytes parsed into the document: false for no bytes and for
// text that is not XML (then the document holds nothing to use).
bool ParseInfoDocument(const std::vector<std::uint8_t>& bytes, tinyxml2::XMLDocument& document);

// The first "Document" element of a parsed document; null when it has none.
tinyxml2::XMLElement* FindInfoDocumentElement(tinyxml2::XMLDocument& document);
