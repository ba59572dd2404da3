#pragma once
// Whether a data set's pixel data can hold the picture its Rows, Columns,
// frames, samples and bits claim, checked before any decoder runs. DCMTK
// decodes short native data by allocating the full size the header claims
// and padding with zeros, and sizes compressed pictures from the header
// alone, so a header of 65535 x 65535 over a few bytes would cost gigabytes:
// such data is refused.
#include "foundation/text/String.h"

class DcmDataset;

// Why the picture cannot be decoded from the pixel data held ("no pixel
// data", "pixel data shorter than the picture", or what the compressed
// data lacks); empty when the decoders may run.
String PixelDataFault(DcmDataset& dataset);

