#pragma once
// The values a picture's pixels stand for (Hounsfield units, activity, dose
// counts), converted to float into a slice of a volume.
//
// DCMTK's intermediate data holds the values after its modality
// transformation, but always as integers: a fractional Rescale Slope (PET
// uses 0.5 or 0.001) would round them away. For such a rescale the stored
// values are read instead and rescaled here in double; whole-number rescales
// and modality look-up tables keep DCMTK's values.
#include <cstddef>
#include <memory>

#include "foundation/text/String.h"

class DicomImage;
class ImageRecord;

// Converts `count` of the picture's values, starting at value `first`
// (frame i of w x h starts at i x w x h), into `target`. `record` is the
// data set the picture was made from. False, with `target` untouched, when
// the picture holds fewer values, more than one plane, or a representation
// without a converter; `why` then names the reason.
bool CopyModalityValues(const DicomImage& picture, ImageRecord& record, std::size_t first, std::size_t count,
                        float* target, String& why);

// Plain value conversion of `count` integers of DCMTK's representation
// `representation` (EP_Representation) into floats. False for a
// representation outside the six integer types.
bool ConvertValues(int representation, const void* source, std::size_t count, float* target);
