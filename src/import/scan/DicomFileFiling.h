#pragma once
// Filing one file found on disc or received from a peer: the folder scan of
// the disc tab and the storage server's received-file slot both come here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/text/String.h"
#include "import/dicom/DicomFile.h"

class DicomDirectory;

// Values longer than this stay on disk while a file is filed.
constexpr std::uint32_t FilingReadLength = 16;

// The data set of the file at `path` (a path text) when it is one to file:
// DCMTK reads it, values longer than `maxReadLength` left on disk, and its
// SOP Instance UID is not empty. Empty for any other file. The file's head
// comes with it: while the caller holds it, the values left on disk that
// filing reads come from memory instead of the file opened once per value.
DicomFileRead ReadFilableDataset(const String& path, std::uint32_t maxReadLength);

// Parses the file at `path` (a path text) with values longer than
// `maxReadLength` left on disk and files it into `directory`. A file DCMTK
// cannot read, or whose SOP Instance UID is empty, is skipped silently; one
// whose SOP, Study or Series Instance UID holds more than digits and dots
// with a log line naming it.
// True when the file was filed.
bool FileDicomPath(DicomDirectory& directory, const String& path, std::uint32_t maxReadLength = FilingReadLength);

// Files every file of `folder` (a path text ending with a backslash) and,
// with `recursive`, of its sub-folders, as the file system lists them;
// hidden files and folders are left out; files whose instance UIDs are no
// UIDs are skipped with a log line. Files are parsed ahead on a few
// threads and filed on the calling thread in listing order. Answers the
// number filed.
std::size_t FileDicomFolder(DicomDirectory& directory, const String& folder, bool recursive,
                            std::uint32_t maxReadLength = FilingReadLength);

// The same, each file filed into the tree `target` answers when its turn
// comes: a scan whose tab is cleared meanwhile files the rest of the folder
// into the tree that replaced the old one. A file is skipped when `target`
// answers no tree.
std::size_t FileDicomFolder(const std::function<std::shared_ptr<DicomDirectory>()>& target, const String& folder,
                            bool recursive, std::uint32_t maxReadLength = FilingReadLength);
