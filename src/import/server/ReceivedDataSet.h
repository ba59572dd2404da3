#pragma once
// Reading back an object the storage server received straight into a file.
// The peer's bytes reach the file as they arrive, never a data set in
// memory: DCMTK sizes an element's value by the length its header declares
// before the value arrives, so a peer declaring hundreds of megabytes in a
// few bytes would have them reserved. Read back from the file, a value
// longer than the file's remaining bytes is a clean failure, and values
// longer than a UID stay on disk.
#include <optional>
#include <string>

#include "foundation/text/String.h"

// What the server needs of a received object: the identifiers it checks
// against the request and names the file by, each its element's whole value
// without the padding at its end (empty when absent).
struct ReceivedIdentifiers {
    String sopClass;
    String sopInstance;
    String study;
    String series;
};

// The identifiers of the object in the received file at `nativePath` (a
// file with its meta header, as DCMTK writes a received data set). Nothing
// when the data set cannot be parsed to its end within the file, or when a
// SOP Class or Instance UID is missing, empty or longer than a UID may be;
// `reason` then says why. A deflated data set is inflated into a scratch
// file beside it first (at most the deflate ratio bound times its size),
// so that its values too are measured against the bytes present.
std::optional<ReceivedIdentifiers> ReadReceivedIdentifiers(const std::string& nativePath, String& reason);

// The name of the first of the SOP, Study and Series Instance UIDs that
// holds more than digits and dots; nothing when all are UIDs (or absent).
const char* NonUidInstanceUid(const ReceivedIdentifiers& identifiers);
