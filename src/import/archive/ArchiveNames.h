#pragma once
// The names of the local archive's folders and files. The study folder is
// named after the Study Instance UID, a text that comes from disc files and
// from peers: it names a folder only when it is a UID, so that no outside
// text can choose a path. Index documents are outside input too (anyone can
// drop one into the archive folder): an image path they give is used only
// when it stays inside the archive folder.
#include "foundation/text/String.h"

// Digits and single dots, 1 to 64 characters, no dot at either end and no
// two dots in a row.
bool IsArchivableUid(const String& uid);

// The study folder below root + key: the UID itself when it is a UID, else
// the key (the SHA-1 text of the UID), which always names a folder.
String ArchiveStudyFolderName(const String& studyUid, const String& key);

// True when `relative`, a path text relative to the archive folder, is not
// absolute and does not leave the folder: no leading separator, no drive
// letter, and its ".." never climb above where it starts. Both separators
// count, as the native path makes both of them one.
bool StaysInsideArchive(const String& relative);
