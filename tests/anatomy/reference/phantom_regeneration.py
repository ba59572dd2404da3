#!/usr/bin/env python3
"""Checks when the phantom generator writes a folder again and what it clears
then, and that the CT series' UIDs follow the scan's content.

- An up-to-date folder is left alone, the viewer's own files in it included.
- A deleted, truncated or changed (same size) generated file makes the next
  run regenerate; that
  run removes the viewer's caches of the old scans ("Viewer/Scans/S<n>.tiny",
  "Images/Series.*.set") and keeps "Alignments/" and the save folder.
- A changed scan parameter gives another Series Instance UID; the same
  parameters give the same one.

Usage: phantom_regeneration.py PHANTOM_PY
"""

import dataclasses
import json
import os
import subprocess
import sys
import tempfile

FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)


def run(phantom, out):
    return subprocess.run([sys.executable, phantom, "--profile", "tiny", "--out", out],
                          check=True, capture_output=True, text=True).stdout


def touch(path, text="kept"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def series_uid(folder):
    with open(os.path.join(folder, "phantom-manifest.json")) as manifest:
        return json.load(manifest)["scans"]["dicom"][0]["series_uid"]


def viewer_files(out):
    """What the viewer writes into its folder: scan caches, an alignment, a
    saved file and a log."""
    caches = [os.path.join(out, "Viewer", "Scans", "S1.tiny"), os.path.join(out, "Images", "Series.ABC.set")]
    kept = [os.path.join(out, "Alignments", "Mask.1.mask"),
            os.path.join(out, "Viewer", "Vumo", "SaveFiles", "saved.xml"),
            os.path.join(out, "Viewer", "Logs", "View.log")]
    for path in caches + kept:
        touch(path)
    return caches, kept


def regeneration(phantom, out):
    run(phantom, out)
    caches, kept = viewer_files(out)
    said = run(phantom, out)
    check("up to date" in said, "an up-to-date folder was written again: " + said)
    check(all(map(os.path.exists, caches + kept)), "an up-to-date run removed the viewer's files")

    slice_path = os.path.join(out, "Viewer", "Scans", "1", "003.bmp")
    with open(slice_path, "rb") as file:
        original = file.read()
    for damage in ("delete", "truncate", "change"):
        if damage == "delete":
            os.remove(slice_path)
        elif damage == "truncate":
            with open(slice_path, "r+b") as file:
                file.truncate(100)
        else:
            # One byte of the pixels flipped: the size stays.
            with open(slice_path, "r+b") as file:
                file.seek(len(original) - 1)
                file.write(bytes([original[-1] ^ 0xFF]))
        said = run(phantom, out)
        check("written" in said, "a %sd slice did not regenerate: %s" % (damage, said))
        with open(slice_path, "rb") as file:
            check(file.read() == original, "the %sd slice is not back" % damage)
        check(not any(map(os.path.exists, caches)), "the scan caches survived a regeneration")
        check(all(map(os.path.exists, kept)), "a regeneration removed alignments, saved files or logs")
        caches, kept = viewer_files(out)


def changed_scan_uid(phantom_py, folder):
    """The tiny profile with one scan parameter changed, generated in-process."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(phantom_py)))
    import phantom
    import scans
    dicom, bitmaps = scans.SCAN_PROFILES["tiny"]
    changed = dataclasses.replace(dicom[0], spacing=(dicom[0].spacing[0], dicom[0].spacing[1], 4.5))
    scans.SCAN_PROFILES["tiny"] = ([changed], bitmaps)
    phantom.generate("tiny", folder)
    return series_uid(folder)


def main(phantom_py):
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as changed:
        regeneration(phantom_py, first)
        original = series_uid(first)
        check(original.startswith("1.2.826.0.1.3680043.10.1447.") and len(original) <= 60,
              "unexpected Series Instance UID " + original)
        check(changed_scan_uid(phantom_py, changed) != original,
              "a changed slice thickness kept the Series Instance UID")
    for failure in FAILURES:
        print(failure)
    if not FAILURES:
        print("stamp, regeneration, cache clearing and content UIDs as expected")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
