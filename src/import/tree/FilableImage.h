#pragma once
// A parsed file made ready to file: its image, bound to the data set with the
// geometry read, and the texts that find its place in the tree. Making it is
// most of the work of filing and touches no tree, so it may run on any
// thread ahead of the filing, which then only links the image in.
#include <memory>

#include "foundation/text/String.h"
#include "import/tree/ImportDicomImage.h"

class DcmDataset;

struct FilableImage {
    std::shared_ptr<DcmDataset> dataset;
    String patientId;
    String patientName;
    String studyUid;
    String seriesUid;
    // Not yet in any series.
    ImportDicomImage::Pointer image;
};

// The data set read from `path`, ready to file. The caller leaves the data
// set alone afterwards: the image's record shares it.
FilableImage PrepareFiling(const std::shared_ptr<DcmDataset>& dataset, const String& path);
