#pragma once
// An imported scan's own alignment. The scan set's alignment document is
// keyed by the whole set and holds the placement of its first volume only,
// so a scan imported beside the body area's own scan would lose what the
// user did to it. A kept scan has a document of its own, "\Alignments\Scan."
// + its content hash + ".xml" below the working directory (ScanAlignment:
// its local placement and its centre in the body area's frame), written
// with every save of the set's documents while the scan is in the set;
// importing the same scan again, into any set, puts it back where the user
// aligned it.
#include <memory>
#include <optional>

#include <glm/mat4x4.hpp>

#include "anatomy/scene/AlignmentDocument.h"
#include "foundation/text/String.h"

class BasicVolumeTexture;
class DataSynk;

// The scan's own document; "" for an empty hash or with "--no-savefiles".
String ScanDocumentPath(const String& hash);

// Remembers the scan (weakly) so that each save of the set's documents
// writes its own while it is in the set. Any thread.
void KeepScanAlignment(const std::shared_ptr<BasicVolumeTexture>& scan);

// The scan's own document, when there is one that reads. Any thread.
std::optional<ScanAlignment> ReadScanAlignment(BasicVolumeTexture& scan);

// World (body-area frame) coordinates to the scan set's scene coordinates,
// as the slice pass maps a click, with the set's alignment composed afresh;
// the identity without a body area or a set.
glm::dmat4 WorldToSetScene(const DataSynk& synk);

// The parts of the current set's alignment document that place the set in
// the body area's frame (template, view and global transforms), when the
// document exists; true when it was read. The load that follows a change of
// the set applies them again with the rest. Any thread.
bool ApplySetPlacement(DataSynk& synk);

// Writes the own document of every kept scan in the synk's set. Part of
// DataSynk::SaveAlignmentInformation.
void SaveKeptScanAlignments(const DataSynk& synk);
