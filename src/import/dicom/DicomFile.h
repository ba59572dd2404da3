#pragma once
// Reading a DICOM file (Part 10 with meta header, or a bare data set) into a
// data set of its own.
#include <cstdint>
#include <memory>

#include "foundation/text/String.h"

class DcmDataset;
struct FileHead;

enum class GroupLengths { Unchanged, Recalculated };

// A parsed file and the bytes its parse read. While `head` is held, values
// left on disk that lie in those bytes are read from memory; let go of it
// once the values the caller reads at once are read.
struct DicomFileRead {
    std::shared_ptr<DcmDataset> dataset;
    std::shared_ptr<const FileHead> head;
};

// The data set of the file at `path` (a path text), taken out of DCMTK's file
// object so it lives on alone. Values longer than `maxReadLength` bytes stay
// on disk and are read when first asked for; a short read length keeps
// filing from reading pixel data. Empty when DCMTK cannot read the file.
DicomFileRead ReadDicomFile(const String& path, std::uint32_t maxReadLength,
                            GroupLengths groupLengths = GroupLengths::Unchanged);

// ReadDicomFile without the head.
std::shared_ptr<DcmDataset> ReadDicomDataset(const String& path, std::uint32_t maxReadLength,
                                             GroupLengths groupLengths = GroupLengths::Unchanged);
