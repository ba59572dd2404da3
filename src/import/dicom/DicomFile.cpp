#include "import/dicom/DicomFile.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "foundation/paths/NativePath.h"
#include "import/dicom/DicomToolkit.h"

std::shared_ptr<DcmDataset> ReadDicomDataset(const String& path, std::uint32_t maxReadLength,
                                             GroupLengths groupLengths) {
    // Implicit-VR files need the private entries before their first element is read.
    AddPrivateDictionaryEntries();
    DcmFileFormat file;
    const E_GrpLenEncoding lengths = groupLengths == GroupLengths::Recalculated ? EGL_recalcGL : EGL_noChange;
    if (file.loadFile(ToNativePath(path).c_str(), EXS_Unknown, lengths, maxReadLength, ERM_autoDetect).bad())
        return nullptr;
    return std::shared_ptr<DcmDataset>(file.getAndRemoveDataset());
}
