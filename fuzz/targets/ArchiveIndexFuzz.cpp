// Index documents of the local archive, which anyone can drop into the
// archive folder, read into a fresh tree over a scratch archive of two small
// DICOM files (the middle image of each series is read and decoded by the
// classification). Every image filed must lie inside the archive folder.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "import/archive/ArchiveNames.h"
#include "import/tree/DicomDirectory.h"
#include "support/FuzzSupport.h"

namespace {

void WriteImage(const std::filesystem::path& path, int instance) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    data.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.2");
    data.putAndInsertString(DCM_SOPInstanceUID, ("1.2.3.4." + std::to_string(instance)).c_str());
    data.putAndInsertString(DCM_StudyInstanceUID, "1.2");
    data.putAndInsertString(DCM_SeriesInstanceUID, "1.2.1");
    data.putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(instance)).c_str());
    data.putAndInsertUint16(DCM_Rows, 2);
    data.putAndInsertUint16(DCM_Columns, 2);
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    data.putAndInsertUint16(DCM_BitsStored, 16);
    data.putAndInsertUint16(DCM_HighBit, 15);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    const Uint16 pixels[4] = {1, 2, 3, Uint16(instance)};
    data.putAndInsertUint16Array(DCM_PixelData, pixels, 4);
    std::filesystem::create_directories(path.parent_path());
    file.saveFile(path.string().c_str(), EXS_LittleEndianExplicit);
}

// The archive folder, holding KEY\1.2\1\1.dcm and KEY\1.2\1\2.dcm.
const std::string& Archive() {
    static const std::string folder = [] {
        OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
        const std::string path = fuzzsupport::ScratchFolder() + "/Archive";
        WriteImage(path + "/KEY/1.2/1/1.dcm", 1);
        WriteImage(path + "/KEY/1.2/1/2.dcm", 2);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String folder(Archive());
    const std::string index = fuzzsupport::WriteScratchFile("index.xml", fuzzsupport::Text(data, size));
    const auto directory = std::make_shared<DicomDirectory>();
    directory->LoadArchiveIndex(folder, String(index));
    const String prefix = folder + "\\";
    for (const auto& patient : directory->GetPatients())
        for (const auto& study : patient->GetStudies())
            for (const auto& series : study->GetSeries())
                for (const auto& image : series->GetImages()) {
                    const String path = image->GetPath();
                    if (path.empty()) continue;  // read already by the classification
                    if (path.compare(0, prefix.size(), prefix) != 0 ||
                        !StaysInsideArchive(String(path.substr(prefix.size()))))
                        fuzzsupport::Broken("an archive image lies inside the archive folder");
                    image->GetTagString(DicomTags::Rows);
                }
    return 0;
}
