// The phantom's body-area scans (tools/phantom, tiny profile) read back by
// readers independent of the generator: DCMTK and ITK's GDCM reader for the
// CT series, SOIL (the viewer's picture loader) for the bitmap slices and
// tumour overlays, ITK's NIfTI reader for the reference head. The shapes'
// centres from the manifest must hold their intensity class in every road.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>
#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageSeriesReader.h>
#include <itkNiftiImageIO.h>

#include <SOIL/SOIL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "anatomy/support/PhantomManifest.h"

namespace {

namespace pt = boost::property_tree;
namespace fs = std::filesystem;

// Seeded noise moves a voxel at most this far from its class.
constexpr int NoiseLimit = 6;

// Reads the direct children only, unlike a full flattening. A child that is not a number makes
// get_value throw, which fails the calling test.
std::vector<double> Numbers(const pt::ptree& node) {
    std::vector<double> values;
    for (const auto& [key, child] : node) values.push_back(child.get_value<double>());
    return values;
}

// Takes the first scan listed, so the manifest must hold at least one. The dots in the path step
// from "scans" to "dicom".
const pt::ptree& DicomScan() { return phantom::Manifest().get_child("scans.dicom").front().second; }
const pt::ptree& BitmapScan() { return phantom::Manifest().get_child("scans.bitmaps").front().second; }
fs::path FolderOf(const pt::ptree& scan) { return fs::path(phantom::Dir) / scan.get<std::string>("folder"); }

// A scan as stored: voxels (x fastest, then y, then z) and their spacing.
struct Volume {
    std::vector<int> dims;
    std::vector<double> spacing;
    // Wider than the stored pixels, so that -1 can mark a voxel no slice has filled.
    std::vector<int> voxels;

    // With 10 by 20 voxels in a slice, At(1, 2, 3) reads index (3 * 20 + 2) * 10 + 1 = 621. The
    // indices are not checked, so callers keep them within dims; the cast makes the product run in
    // std::size_t.
    int At(int i, int j, int k) const { return voxels[(std::size_t(k) * dims[1] + j) * dims[0] + i]; }
    // The voxel nearest to a point of template space, which the scans sample
    // at (i * sx, j * sy, k * sz).
    int AtPoint(const std::vector<double>& mm) const {
        int index[3];
        // Rounds to the nearest voxel and holds the index within the grid: 7.4 mm at a spacing of
        // 2 is 3.7, so index 4, and a point beyond the last voxel takes the last.
        for (int a = 0; a < 3; ++a) index[a] = std::clamp(int(std::lround(mm[a] / spacing[a])), 0, dims[a] - 1);
        return At(index[0], index[1], index[2]);
    }
};

// All values of an attribute come back in one text joined by backslashes, which is how the
// orientation is compared below. A missing attribute gives an empty text.
std::string Text(DcmDataset& data, const DcmTagKey& tag) {
    OFString value;
    return data.findAndGetOFStringArray(tag, value).good() ? std::string(value.c_str()) : std::string();
}

// The position picks one value of an attribute that holds several: 2 in Image Position (Patient)
// is z.
double Number(DcmDataset& data, const DcmTagKey& tag, unsigned long position = 0) {
    Float64 value = std::nan("");
    data.findAndGetFloat64(tag, value, position);
    return value;
}

// A plain text search, not an XML parser: the attribute has to be written with exactly this
// spelling and double quotes. A missing file, element or attribute gives an empty text, which then
// differs from the manifest's UID.
std::string SeriesUidFile(const fs::path& folder) {
    std::ifstream in(folder / "SeriesInstanceUID.xml");
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string key = "SeriesInstanceUID=\"";
    const std::size_t start = xml.find(key);
    if (xml.find("<DicomSeries") == std::string::npos || start == std::string::npos) return {};
    // The value starts right after the opening quote, at start + key.size(), and its length is the
    // distance from there to the next quote.
    return xml.substr(start + key.size(), xml.find('"', start + key.size()) - start - key.size());
}

// The CT series read file by file with DCMTK, every attribute the viewer
// and the import road rely on checked on the way; slices placed by their
// Image Position (Patient), not by their file names.
Volume ReadDicomScan() {
    const pt::ptree& scan = DicomScan();
    const std::vector<double> dims = Numbers(scan.get_child("dims"));
    const std::vector<double> spacing = Numbers(scan.get_child("spacing"));
    const std::string seriesUid = scan.get<std::string>("series_uid");
    Volume volume{{int(dims[0]), int(dims[1]), int(dims[2])}, spacing, {}};
    // No unsigned pixel can be -1, so a slice that was never filled is seen later, when the
    // smallest voxel is expected to be 0.
    volume.voxels.assign(std::size_t(dims[0] * dims[1] * dims[2]), -1);
    std::set<std::string> studies, sopInstances;
    std::set<int> slicesSeen;
    for (const auto& [key, name] : scan.get_child("files")) {
        const fs::path path = FolderOf(scan) / name.data();
        // Adds the file's path to each failure reported during this pass of the loop.
        SCOPED_TRACE(path.string());
        DcmFileFormat file;
        // A file that cannot be read is recorded as a failure and passed over; a fatal ASSERT
        // cannot be used in a function that returns a value.
        if (!file.loadFile(path.c_str()).good()) {
            ADD_FAILURE() << "DCMTK cannot read the file";
            continue;
        }
        DcmDataset& data = *file.getDataset();
        EXPECT_EQ(Text(data, DCM_SeriesInstanceUID), seriesUid);
        studies.insert(Text(data, DCM_StudyInstanceUID));
        sopInstances.insert(Text(data, DCM_SOPInstanceUID));
        EXPECT_EQ(Text(data, DCM_Modality), "CT");
        EXPECT_EQ(Text(data, DCM_PhotometricInterpretation), "MONOCHROME2");
        // Rows run along x and columns along y, so the pixels can be copied into the volume in
        // their stored order without turning or mirroring.
        EXPECT_EQ(Text(data, DCM_ImageOrientationPatient), "1\\0\\0\\0\\1\\0");
        // With slope 1 and intercept 0 a stored pixel is already its value, so the copy below
        // needs no rescaling.
        EXPECT_DOUBLE_EQ(Number(data, DCM_RescaleSlope), 1.0);
        EXPECT_DOUBLE_EQ(Number(data, DCM_RescaleIntercept), 0.0);
        EXPECT_DOUBLE_EQ(Number(data, DCM_WindowCenter), 128.0);
        EXPECT_DOUBLE_EQ(Number(data, DCM_WindowWidth), 256.0);
        // Pixel Spacing lists the distance between rows first, which is the spacing along y, and
        // then the distance between columns, along x.
        EXPECT_NEAR(Number(data, DCM_PixelSpacing, 0), spacing[1], 1e-9);
        EXPECT_NEAR(Number(data, DCM_PixelSpacing, 1), spacing[0], 1e-9);
        EXPECT_NEAR(Number(data, DCM_SliceThickness), spacing[2], 1e-9);
        EXPECT_DOUBLE_EQ(Number(data, DCM_ImagePositionPatient, 0), 0.0);
        EXPECT_DOUBLE_EQ(Number(data, DCM_ImagePositionPatient, 1), 0.0);
        Uint16 rows = 0, columns = 0, bits = 0, representation = 1;
        data.findAndGetUint16(DCM_Rows, rows);
        data.findAndGetUint16(DCM_Columns, columns);
        data.findAndGetUint16(DCM_BitsAllocated, bits);
        data.findAndGetUint16(DCM_PixelRepresentation, representation);
        EXPECT_EQ(bits, 16);
        EXPECT_EQ(representation, 0) << "unsigned 16-bit";
        // The slice index comes from the position: z = 7.5 at a spacing of 2.5 is slice 3. A
        // quotient further than 1e-6 from a whole number does not lie on the grid and is refused
        // below.
        const double z = Number(data, DCM_ImagePositionPatient, 2) / spacing[2];
        const int k = int(std::lround(z));
        const Uint16* pixels = nullptr;
        unsigned long count = 0;
        // The order of the tests matters: the index is checked for range before it is entered into
        // slicesSeen, whose insert fails for a second file at the same position. The pixel count
        // comes last, once the array has been fetched.
        if (rows != volume.dims[1] || columns != volume.dims[0] || std::abs(z - k) > 1e-6 || k < 0 ||
            k >= volume.dims[2] || !slicesSeen.insert(k).second ||
            !data.findAndGetUint16Array(DCM_PixelData, pixels, &count).good() ||
            count != std::size_t(rows) * columns) {
            ADD_FAILURE() << "slice " << z << " of " << columns << "x" << rows << " does not fit the grid";
            continue;
        }
        // Slice k starts at k * count. The checks above have made count equal to one slice of the
        // grid and k less than its depth, so the copy stays within voxels.
        std::copy(pixels, pixels + count, volume.voxels.begin() + std::ptrdiff_t(std::size_t(k) * count));
    }
    // As repeated positions were refused, this size means that each slice of the grid was found
    // once.
    EXPECT_EQ(slicesSeen.size(), std::size_t(volume.dims[2]));
    EXPECT_EQ(studies.size(), 1u);
    // The set drops duplicates, so its size equals the slice count only if no two slices share an
    // instance UID.
    EXPECT_EQ(sopInstances.size(), std::size_t(volume.dims[2]));
    return volume;
}

// Read once, at the first call, and shared by the tests after it. The expectations inside the
// reader therefore report under whichever test calls first.
const Volume& DicomVolume() {
    static const Volume volume = ReadDicomScan();
    return volume;
}

// Converts the picture to the requested number of channels, whatever the file stores. An
// unreadable picture gives an empty vector.
std::vector<unsigned char> LoadPicture(const fs::path& path, int channels, int& width, int& height) {
    int stored = 0;
    unsigned char* pixels = SOIL_load_image(path.c_str(), &width, &height, &stored, channels);
    if (!pixels) return {};
    // The pixels are copied because the buffer comes from SOIL and has to be released through
    // SOIL.
    std::vector<unsigned char> copy(pixels, pixels + std::size_t(width) * height * channels);
    SOIL_free_image_data(pixels);
    return copy;
}

// The bitmap slices stacked as the viewer stacks them: names in byte-wise
// order, the red channel, the picture's top row first.
Volume ReadBitmapScan() {
    const pt::ptree& scan = BitmapScan();
    const std::vector<double> dims = Numbers(scan.get_child("dims"));
    Volume volume{{int(dims[0]), int(dims[1]), int(dims[2])}, Numbers(scan.get_child("spacing")), {}};
    std::vector<std::string> names;
    // Does not descend into subfolders, so the overlays in "Dynamic" are not taken for slices. The
    // iteration order is unspecified, hence the sort below.
    for (const auto& entry : fs::directory_iterator(FolderOf(scan)))
        if (entry.path().extension() == ".bmp") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.size(), std::size_t(volume.dims[2]));
    for (const std::string& name : names) {
        int width = 0, height = 0;
        const std::vector<unsigned char> rgb = LoadPicture(FolderOf(scan) / name, 3, width, height);
        EXPECT_EQ(width, volume.dims[0]) << name;
        EXPECT_EQ(height, volume.dims[1]) << name;
        // A slice of the wrong size adds no voxels. The volume then falls short, which the size
        // check in ExpectCentresHoldTheirClass catches before any voxel is looked up.
        if (width != volume.dims[0] || height != volume.dims[1]) continue;
        for (std::size_t p = 0; p < rgb.size(); p += 3) {
            EXPECT_TRUE(rgb[p] == rgb[p + 1] && rgb[p] == rgb[p + 2]) << name << " is not grey at pixel " << p / 3;
            // Slices are appended one after another, so the order of the names becomes z, and each
            // picture's rows become y from the top down.
            volume.voxels.push_back(rgb[p]);
        }
    }
    return volume;
}

const Volume& BitmapVolume() {
    static const Volume volume = ReadBitmapScan();
    return volume;
}

// (name, class, centre) of each closed structure of the area.
struct Centre {
    std::string name;
    int uid;
    // The intensity expected inside the structure, before noise.
    int scanClass;
    // The centre in template space, in the x, y, z order that AtPoint takes.
    std::vector<double> mm;
};

// Open structures are left out, as they enclose no volume whose centre could be looked up.
std::vector<Centre> ClosedCentres(int area) {
    std::vector<Centre> centres;
    for (const auto& [key, s] : phantom::Manifest().get_child("structures"))
        if (s.get<int>("area") == area && s.get<bool>("closed"))
            centres.push_back({s.get<std::string>("name"), s.get<int>("uid"), s.get<int>("scan_class"),
                               Numbers(s.get_child("centre"))});
    return centres;
}

void ExpectCentresHoldTheirClass(const Volume& volume, int area) {
    const std::vector<Centre> centres = ClosedCentres(area);
    ASSERT_GE(centres.size(), 4u);
    // AtPoint keeps an index within dims but does not look at the length of voxels, so an
    // incomplete volume has to stop here.
    ASSERT_EQ(volume.voxels.size(), std::size_t(volume.dims[0]) * volume.dims[1] * volume.dims[2]);
    // A class of 100 accepts 94 to 106, the range the noise can reach.
    for (const Centre& c : centres) EXPECT_NEAR(volume.AtPoint(c.mm), c.scanClass, NoiseLimit) << c.name;
}

TEST(PhantomScans, DcmtkReadsOneCtSeriesWithItsGeometryUidsAndValuesUpTo255) {
    const Volume& volume = DicomVolume();
    ASSERT_FALSE(volume.voxels.empty());
    // Exactly 0 also proves that no voxel kept the -1 it was filled with.
    EXPECT_EQ(*std::min_element(volume.voxels.begin(), volume.voxels.end()), 0) << "air stays air";
    EXPECT_LE(*std::max_element(volume.voxels.begin(), volume.voxels.end()), 255);
    EXPECT_EQ(SeriesUidFile(FolderOf(DicomScan())), DicomScan().get<std::string>("series_uid"));
}

TEST(PhantomScans, FileNamesDoNotSortInSliceOrder) {
    std::vector<std::string> names;
    for (const auto& [key, name] : DicomScan().get_child("files")) names.push_back(name.data());
    // If the listed names were already sorted, a reader that orders slices by file name could go
    // unnoticed in the comparisons of the series.
    EXPECT_FALSE(std::is_sorted(names.begin(), names.end()));
}

TEST(PhantomScans, GdcmSeriesReaderGivesTheSameVoxelsAndSpacing) {
    using Image = itk::Image<unsigned short, 3>;
    auto names = itk::GDCMSeriesFileNames::New();
    // Groups the files by series UID alone, without splitting them further by other attributes.
    names->SetUseSeriesDetails(false);
    names->SetDirectory(FolderOf(DicomScan()).string());
    auto reader = itk::ImageSeriesReader<Image>::New();
    reader->SetImageIO(itk::GDCMImageIO::New());
    reader->SetFileNames(names->GetInputFileNames());
    reader->Update();
    const Image* image = reader->GetOutput();
    const Volume& volume = DicomVolume();
    const auto size = image->GetLargestPossibleRegion().GetSize();
    // The sizes have to agree before the buffers are compared, since the loop below runs over the
    // length of one and indexes the other.
    ASSERT_EQ(int(size[0]), volume.dims[0]);
    ASSERT_EQ(int(size[1]), volume.dims[1]);
    ASSERT_EQ(int(size[2]), volume.dims[2]);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(image->GetSpacing()[a], volume.spacing[a], 1e-6) << "axis " << a;
    const unsigned short* buffer = image->GetBufferPointer();
    std::size_t differing = 0;
    // ITK's buffer also runs with x fastest, then y, then z, so equal indices are the same voxel.
    // Counting the differences gives one failure instead of one for each voxel.
    for (std::size_t i = 0; i < volume.voxels.size(); ++i) differing += buffer[i] != volume.voxels[i];
    EXPECT_EQ(differing, 0u);
}

TEST(PhantomScans, ClosedStructuresHoldTheirClassAtTheirCentreInTheCtSeries) {
    // The manifest's area chooses the structures, so the scan is compared with the shapes of its
    // own body area.
    ExpectCentresHoldTheirClass(DicomVolume(), DicomScan().get<int>("area"));
}

TEST(PhantomScans, SoilReadsGreyBitmapSlicesAtTheirSizeInAnatomicalOrder) {
    const Volume& volume = BitmapVolume();
    ExpectCentresHoldTheirClass(volume, BitmapScan().get<int>("area"));
}

// Overlay names the viewer accepts: seven digits of an element uid, the
// three-digit z index of the bitmap volume, and the side.
TEST(PhantomScans, TumourOverlaysLieOnTheirTargetInTheirSlice) {
    const pt::ptree& scan = BitmapScan();
    const Volume& volume = BitmapVolume();
    ASSERT_FALSE(volume.voxels.empty());
    // Keyed by uid, because an overlay names its target by that number.
    std::map<int, Centre> targets;
    for (const Centre& c : ClosedCentres(scan.get<int>("area"))) targets.emplace(c.uid, c);
    const auto& overlays = scan.get_child("overlays");
    ASSERT_GE(overlays.size(), 2u);
    for (const auto& [key, overlay] : overlays) {
        const std::string name = overlay.get<std::string>("file");
        SCOPED_TRACE(name);
        // Seven digits, a dot, three digits, a dot and the side make 13 characters, and the
        // extension adds 4. "0000042.015.L" would mean uid 42, slice 15, left; the fixed positions
        // used below rely on this length.
        ASSERT_EQ(name.size(), 13u + 4u);
        const int uid = std::atoi(name.substr(0, 7).c_str());
        const int slice = std::atoi(name.substr(8, 3).c_str());
        EXPECT_EQ(name.substr(7, 1) + name.substr(11, 1), "..");
        EXPECT_TRUE(name[12] == 'L' || name[12] == 'R');
        // Has to hold before targets.at(uid) is used in the pixel loop, which would throw for an
        // unknown uid.
        ASSERT_TRUE(targets.count(uid)) << "no closed structure " << uid;
        // Volume::At does not check its indices, so a slice beyond the volume has to stop here.
        // The picture's width and height are held to the grid below for the same reason.
        ASSERT_LT(slice, volume.dims[2]);
        int width = 0, height = 0;
        // Four channels are requested because the fourth, opacity, decides which pixels belong to
        // the overlay.
        const std::vector<unsigned char> rgba =
            LoadPicture(FolderOf(scan) / "Dynamic" / name, 4, width, height);
        ASSERT_EQ(width, volume.dims[0]);
        ASSERT_EQ(height, volume.dims[1]);
        int opaque = 0;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                const unsigned char* p = &rgba[(std::size_t(j) * width + i) * 4];
                // The patient's left is the larger x.
                const bool patientsLeft = i * volume.spacing[0] >= width * volume.spacing[0] / 2;
                // Fully transparent pixels are outside the overlay. Partly covered ones still have
                // to lie on the named side, but only those of 192 and more are compared with the
                // target's intensity.
                if (p[3] == 0) continue;
                EXPECT_EQ(patientsLeft, name[12] == 'L') << "pixel " << i << "," << j << " on the other side";
                if (p[3] < 192) continue;  // the edge, covered in part
                ++opaque;
                EXPECT_NEAR(volume.At(i, j, slice), targets.at(uid).scanClass, NoiseLimit)
                    << "pixel " << i << "," << j << " of slice " << slice << " is not the target";
            }
        // An overlay without an opaque pixel would otherwise pass with its target never compared.
        EXPECT_GT(opaque, 0);
    }
}

TEST(PhantomScans, ItkReadsTheReferenceHeadAt91x109x91With2mmVoxels) {
    const pt::ptree& reference = phantom::Manifest().get_child("scans.reference");
    const fs::path path = fs::path(phantom::Dir) / reference.get<std::string>("file");
    EXPECT_EQ(path.filename(), "avg152T1.nii.gz");
    using Image = itk::Image<unsigned char, 3>;
    auto reader = itk::ImageFileReader<Image>::New();
    // Names the NIfTI reader outright, so ITK does not choose one by the file itself.
    reader->SetImageIO(itk::NiftiImageIO::New());
    reader->SetFileName(path.string());
    reader->Update();
    const Image* image = reader->GetOutput();
    const auto size = image->GetLargestPossibleRegion().GetSize();
    EXPECT_EQ(size[0], 91u);
    EXPECT_EQ(size[1], 109u);
    EXPECT_EQ(size[2], 91u);
    for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(image->GetSpacing()[a], 2.0);
    const unsigned char* voxels = image->GetBufferPointer();
    // 91 * 109 * 91 = 902629 voxels, the range that the two searches below run over.
    const std::size_t count = size[0] * size[1] * size[2];
    EXPECT_EQ(*std::min_element(voxels, voxels + count), 0) << "air around the head";
    EXPECT_GT(*std::max_element(voxels, voxels + count), 130) << "white matter";
}

// The body-area loader walks the whole scans folder for DICOM files and files
// those that load with a SOP Instance UID: every other file must be passed
// over.
TEST(PhantomScans, EveryOtherFileOfTheScansFolderIsPassedOverAsDicom) {
    std::set<std::string> series;
    for (const auto& [key, name] : DicomScan().get_child("files"))
        series.insert((FolderOf(DicomScan()) / name.data()).string());
    int others = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(phantom::Dir) / "Viewer" / "Scans")) {
        if (!entry.is_regular_file() || series.count(entry.path().string())) continue;
        ++others;
        DcmFileFormat file;
        const bool loaded = file.loadFile(entry.path().c_str()).good();
        // Either outcome counts as passed over: DCMTK refuses the file, or it loads something
        // without a SOP Instance UID. The second is needed because DCMTK can accept bytes that are
        // not a proper DICOM file.
        EXPECT_TRUE(!loaded || Text(*file.getDataset(), DCM_SOPInstanceUID).empty()) << entry.path();
    }
    // At least 13 other files must have been tried, so an empty or incomplete folder cannot pass.
    EXPECT_GE(others, 8 + 2 + 3) << "bitmaps, overlays, settings files and the reference head";
}

}  // namespace
