#pragma once
// Whether a data set's pixel data holds as many bytes as its Rows, Columns,
// frames, samples and bits say. DCMTK decodes short native data by
// allocating the full size the header claims and padding with zeros, so a
// header of 65535 x 65535 over a few bytes would cost gigabytes: such data
// is refused before decoding.
class DcmDataset;

// True for native pixel data at least as long as the header's picture, and
// for encapsulated data (its decoders check their frames themselves).
// False without pixel data or picture size.
bool PixelDataCoversPicture(DcmDataset& dataset);
