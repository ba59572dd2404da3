/*
 * Names, creates and parses the document in memory; the caller's tinyxml2 document owns the
 * elements returned, so they must not outlive it. For reading, ParseInfoDocument has to succeed
 * before FindInfoDocumentElement is asked.
 */
#include "info/infoform/InfoDocument.h"

#include <tinyxml2.h>

String InfoDocumentPath(const String& path) {
    if (path.EndsWith(InfoExtension)) return path;
    return path + InfoExtension;
}

tinyxml2::XMLElement* NewInfoDocumentRoot(tinyxml2::XMLDocument& document, const InfoCreation& creation) {
    tinyxml2::XMLElement* root = document.NewElement("Document");
    root->SetAttribute("CreationDateTime", creation.dateTime.c_str());
    root->SetAttribute("CreationUserName", creation.userName.c_str());
    root->SetAttribute("CreationHostName", creation.hostName.c_str());
    document.InsertEndChild(root);
    return root;
}

bool ParseInfoDocument(const std::vector<std::uint8_t>& bytes, tinyxml2::XMLDocument& document) {
    // An empty vector's data pointer may be null, so this is settled before the parser gets it.
    if (bytes.empty()) return false;
    return document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == tinyxml2::XML_SUCCESS;
}

tinyxml2::XMLElement* FindInfoDocumentElement(tinyxml2::XMLDocument& document) {
    return document.FirstChildElement("Document");
}
