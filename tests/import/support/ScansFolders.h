#pragma once
// The generated body-area scan folders (tests/tools/scan_fixtures.py) copied
// into a working directory of the test's own, and what area 7's series holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/text/String.h"
#include "import/support/DicomFixtures.h"
#include "support/WorkingDirectoryScope.h"

namespace importtest {

// The series of area 7's folder and of area 2's folder (named by area 8).
inline const String Area7Uid = "1.2.826.0.1.3680043.10.1447.40.1";
inline const String Area2Uid = "1.2.826.0.1.3680043.10.1447.40.2";

// Area 7's series: 12 columns, 10 rows, 5 slices 5 mm apart along +y.
constexpr int Area7Columns = 12;
constexpr int Area7Rows = 10;
constexpr int Area7Slices = 5;

// The modality value of a voxel of area 7's series, slices in position order:
// the stored value with Rescale Intercept -1024 applied.
inline int Area7Value(int x, int y, int z) { return 900 + (x * 7 + y * 13 + z * 101) % 600 - 1024; }

// Every modality value of area 7's series divided by 255, x fastest.
inline std::vector<float> Area7Fractions() {
    std::vector<float> values;
    for (int z = 0; z < Area7Slices; ++z)
        for (int y = 0; y < Area7Rows; ++y)
            for (int x = 0; x < Area7Columns; ++x) values.push_back(static_cast<float>(Area7Value(x, y, z)) / 255.0f);
    return values;
}

// A working directory holding a copy of the generated "Viewer/Scans/".
class ScansWorkingDirectory : public testsupport::WorkingDirectoryScope {
public:
    ScansWorkingDirectory() {
        fs::copy(FixtureRoot() / "bodyarea" / "Viewer", Native("Viewer"), fs::copy_options::recursive);
    }

    // The folder the body-area loader passes: the scans folder with its backslash.
    static String ScansText() { return WorkingDirectory + "\\Viewer\\Scans\\"; }
    fs::path Scans(const std::string& relative = "") const { return Native("Viewer/Scans/" + relative); }

    // Copies a generated folder's files into a folder below the scans folder.
    void CopyFixtureInto(const std::string& fixture, const std::string& scansFolder) const {
        fs::create_directories(Scans(scansFolder));
        for (const String& file : FixtureFiles(fixture))
            fs::copy_file(std::string(file), Scans(scansFolder) / fs::path(std::string(file)).filename());
    }

    // Removes area 7's DICOM files, leaving its other files.
    void RemoveArea7DicomFiles() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(Scans("7")))
            if (entry.path().extension() == ".dcm") fs::remove(entry.path());
    }
};

}  // namespace importtest
