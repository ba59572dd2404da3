#include "import/dicom/DicomFile.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrma.h>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "import/dicom/DicomFileGuard.h"
#include "import/dicom/DicomToolkit.h"
#include "import/dicom/FileHeadStream.h"

DicomFileRead ReadDicomFile(const String& path, std::uint32_t maxReadLength, GroupLengths groupLengths) {
    // Implicit-VR files need the private entries before their first element is read.
    AddPrivateDictionaryEntries();
    // Whatever else lies in a folder of images is no failure: left silently.
    if (!LooksLikeDicomFile(ToNativePath(path))) return {};
    const std::string refusal = DicomFileRefusal(ToNativePath(path));
    if (!refusal.empty()) {
        Log("Refusing DICOM file: " + path + " (" + String(refusal) + ")");
        return {};
    }
    DicomFileRead result;
    const std::unique_ptr<DcmInputStream> stream = OpenFileHeadStream(path, result.head);
    if (stream->status().bad()) return {};
    // What DcmFileFormat::loadFile does with its own file stream.
    DcmFileFormat file;
    file.setReadMode(ERM_autoDetect);
    const E_GrpLenEncoding lengths = groupLengths == GroupLengths::Recalculated ? EGL_recalcGL : EGL_noChange;
    file.transferInit();
    const OFCondition status = file.read(*stream, EXS_Unknown, lengths, maxReadLength);
    file.transferEnd();
    if (status.bad()) return {};
    result.dataset.reset(file.getAndRemoveDataset());
    return result;
}

std::shared_ptr<DcmDataset> ReadDicomDataset(const String& path, std::uint32_t maxReadLength,
                                             GroupLengths groupLengths) {
    return ReadDicomFile(path, maxReadLength, groupLengths).dataset;
}
