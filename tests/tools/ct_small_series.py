#!/usr/bin/env python3
"""A CT series made from pydicom's bundled CT_small: its 128 x 128 slice in
its own coordinates (x from -158 mm), repeated COUNT times 5 mm apart along
the slice normal with new UIDs, each slice's values raised by 20 times its
number so that no two slices are alike.

ct_small_series.py FOLDER [COUNT] [FIRST-LAST]
    FIRST-LAST (instance numbers, from 1) are left out, as slices lost from
    a series are. Prints the Series Instance UID.
ct_small_series.py FOLDER rgb
    in place of the CT, one RGB secondary capture of 64 x 48 for the same
    patient, which no volume can be made of.
ct_small_series.py FOLDER mr [COUNT]
    in place of the CT, a coarse MR from pydicom's MR_small: its 64 x 64
    slice of 0.3125 mm pixels repeated COUNT (10) times 8 mm apart, named
    "MR small x" + COUNT.
"""
import os
import sys

import pydicom
from pydicom.data import get_testdata_file
from pydicom.uid import generate_uid


def main(folder, count, skipped, source_file="CT_small.dcm", step=5.0, label="CT small"):
    source = pydicom.dcmread(get_testdata_file(source_file))
    pixels = source.pixel_array
    study, series, frame = generate_uid(), generate_uid(), generate_uid()
    x, y, z = [float(v) for v in source.ImagePositionPatient]
    os.makedirs(folder, exist_ok=True)
    for instance in range(1, count + 1):
        if instance in skipped:
            continue
        ds = pydicom.dcmread(get_testdata_file(source_file))
        ds.StudyInstanceUID = study
        ds.SeriesInstanceUID = series
        ds.FrameOfReferenceUID = frame
        ds.SOPInstanceUID = generate_uid()
        ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
        ds.InstanceNumber = instance
        # Written with four decimals: DS values hold 16 characters at most.
        position = "%.4f" % (z + step * (instance - 1))
        ds.ImagePositionPatient = ["%.4f" % x, "%.4f" % y, position]
        ds.SliceLocation = position
        ds.SeriesDescription = "%s x%d" % (label, count)
        ds.SeriesNumber = 7
        ds.PatientName = "Small^CT"
        ds.PatientID = "CTSMALL"
        ds.WindowCenter = 40
        ds.WindowWidth = 400
        ds.PixelData = (pixels + 20 * instance).astype(pixels.dtype).tobytes()
        ds.save_as(os.path.join(folder, "slice%02d.dcm" % instance))
    print(series)


def rgb(folder):
    ds = pydicom.dcmread(get_testdata_file("CT_small.dcm"))
    ds.SOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.file_meta.MediaStorageSOPClassUID = ds.SOPClassUID
    ds.StudyInstanceUID, ds.SeriesInstanceUID, ds.SOPInstanceUID = generate_uid(), generate_uid(), generate_uid()
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    ds.Modality = "OT"
    ds.SeriesDescription = "Colour capture"
    ds.SeriesNumber = 9
    ds.PatientName = "Small^CT"
    ds.PatientID = "CTSMALL"
    ds.Rows, ds.Columns = 48, 64
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "RGB"
    ds.PlanarConfiguration = 0
    ds.BitsAllocated = ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    for keyword in ("RescaleIntercept", "RescaleSlope", "WindowCenter", "WindowWidth"):
        if keyword in ds:
            delattr(ds, keyword)
    ds.PixelData = bytes((x * 4 + c * 60 + y * 3) % 256 for y in range(48) for x in range(64) for c in range(3))
    os.makedirs(folder, exist_ok=True)
    ds.save_as(os.path.join(folder, "capture.dcm"))
    print(ds.SeriesInstanceUID)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[2] == "rgb":
        rgb(sys.argv[1])
        sys.exit(0)
    if len(sys.argv) > 2 and sys.argv[2] == "mr":
        main(sys.argv[1], int(sys.argv[3]) if len(sys.argv) > 3 else 10, set(), "MR_small.dcm", 8.0, "MR small")
        sys.exit(0)
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 24
    skipped = set()
    if len(sys.argv) > 3:
        first, last = sys.argv[3].split("-")
        skipped = set(range(int(first), int(last) + 1))
    main(sys.argv[1], count, skipped)
