#pragma once
// Parsing a DICOM file from the read of its head. DCMTK leaves every value
// longer than the read length on disk and opens the file again for each one
// it is asked for: filing asks for five or more (UIDs, position,
// orientation), each an open, a seek and a buffered read. While the head is
// held, those values come from the bytes read for the parse; once it is let
// go, a value still on disk is read from the file as DCMTK always does.
// The head is only as long as the parse reads: a few kilobytes for a common
// image, whose pixel data the parse skips.
#include <memory>

#include "foundation/text/String.h"

class DcmInputStream;

// The first bytes of one file, as far as its parse read them.
struct FileHead;

// A stream over the file at `path` (a path text) that reads its head into
// memory first; the values it leaves on disk read from `head` while anyone
// holds it. `head` is null, and the stream's status bad, when the file cannot
// be read.
std::unique_ptr<DcmInputStream> OpenFileHeadStream(const String& path, std::shared_ptr<const FileHead>& head);
