#pragma once
// The structure menus' web searches: a literature search and a general web
// search for a structure's or a hierarchy row's search term, opened in the
// user's browser. The term is percent-encoded: custom structures are named
// after dropped file names, and a raw "&" or "#" would cut the query short.
#include "foundation/text/String.h"

class Element;
class HierarchyNode;

// Every byte outside the unreserved set (letters, digits, "-", ".", "_",
// "~") as "%" and two upper-case hex digits; a blank becomes "%20".
String EncodeSearchTerm(const String& term);

// The row's own name when its element uid is 0 (the row is an entry of its
// own, whose element may be an empty one the load made), else the search
// term of its structure; the row's name when it has no structure.
String SearchTermOf(const HierarchyNode& row);

// The hosts of the two search pages, a configuration of the program; the
// paths "/pubmed/?term=" and "/search?q=" are fixed. Any thread.
void SetWebSearchHosts(const String& literatureHost, const String& webHost);
// "http://" + host + path + the encoded term.
String LiteratureSearchAddress(const String& term);
String WebSearchAddress(const String& term);
