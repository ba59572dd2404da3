// The web searches of the structure menus. The address reaches the browser
// through OpenWithShell as one argument, never through a shell.
#include "app/document/WebSearch.h"

#include <mutex>

#include "anatomy/reference/HierarchyNode.h"
#include "app/document/GLDocument.h"
#include "platform/system/OpenWithShell.h"
#include "volume/elements/Element.h"

namespace {

// Guards only the host strings. The address functions release it when they return their finished
// text, so the browser is opened without it.
std::mutex hostsLock;
String literatureHost = "www.ncbi.nlm.nih.gov";  // guarded by hostsLock
String webHost = "www.google.com";               // guarded by hostsLock

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The host may be one of the guarded strings passed by reference, so the caller holds hostsLock
// for the whole call. Only the term is encoded; host and path go in as they are.
String Address(const String& host, const char* path, const String& term) {
    return "http://" + host + path + EncodeSearchTerm(term);
}

// Opens the page while a document exists; nothing is logged and the
// browser's answer is not awaited.
void OpenSearch(const String& address) {
    if (GetDocument()) platform::OpenWithShell(address);
}

}  // namespace

String EncodeSearchTerm(const String& term) {
    static const char hex[] = "0123456789ABCDEF";
    String encoded;
    // Worst case: every byte turns into three characters, so the loop never has to reallocate.
    encoded.reserve(term.size() * 3);
    for (const char byte : term) {
        // A plain char may be signed; a byte above 0x7F would then shift to a negative index into
        // the digits. As unsigned, 0xC3 gives indices 12 and 3, hence "%C3".
        const auto c = static_cast<unsigned char>(byte);
        if (IsUnreserved(c)) {
            encoded += byte;
            continue;
        }
        encoded += '%';
        encoded += hex[c >> 4];
        encoded += hex[c & 0x0F];
    }
    return encoded;
}

String SearchTermOf(const HierarchyNode& row) {
    if (row.elementUid == 0 || !row.element) return row.name;
    return row.element->GetSearchTerm();
}

void SetWebSearchHosts(const String& literature, const String& web) {
    std::lock_guard hold(hostsLock);
    literatureHost = literature;
    webHost = web;
}

String LiteratureSearchAddress(const String& term) {
    std::lock_guard hold(hostsLock);
    return Address(literatureHost, "/pubmed/?term=", term);
}

String WebSearchAddress(const String& term) {
    std::lock_guard hold(hostsLock);
    return Address(webHost, "/search?q=", term);
}

void GLDocument::SearchLiterature(const Element* structure) {
    // The term is fetched before LiteratureSearchAddress takes hostsLock, so the element's code
    // does not run under it. A null structure opens nothing.
    if (structure) OpenSearch(LiteratureSearchAddress(structure->GetSearchTerm()));
}

void GLDocument::SearchLiterature(const HierarchyNode* row) {
    if (row) OpenSearch(LiteratureSearchAddress(SearchTermOf(*row)));
}

void GLDocument::SearchWeb(const Element* structure) {
    if (structure) OpenSearch(WebSearchAddress(structure->GetSearchTerm()));
}

void GLDocument::SearchWeb(const HierarchyNode* row) {
    if (row) OpenSearch(WebSearchAddress(SearchTermOf(*row)));
}
