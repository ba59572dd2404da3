#!/usr/bin/env python3
"""Writes a phantom reference anatomy: the encrypted reference-data files and
body-area mesh archives of "Viewer/Data/", the body-area scans of
"Viewer/Scans/" as the viewer reads them below its working folder, and, for
tests, phantom-manifest.json beside "Viewer/" (the viewer never reads it).

Usage: phantom.py --profile tiny|default|bench --out FOLDER

The same profile always gives the same bytes. A stamp of the generator's
sources and the profile, kept in the output folder with the list of the
files written (each with its size and SHA-256), skips a regeneration whose result would not change and whose
files are all still there. A regeneration first removes the files of the old
stamp, the old scans and the viewer's caches of them, so that the viewer
never reads a stale series; the viewer's other files stay.
"""

import argparse
import glob
import hashlib
import json
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import anatomy  # noqa: E402
import keys  # noqa: E402
import loaded  # noqa: E402
import meshes  # noqa: E402
import scans  # noqa: E402
from stream import Stream  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP_FILE = "phantom-stamp.txt"


def stamp(profile_name):
    digest = hashlib.sha256(profile_name.encode())
    sources = sorted(os.path.join(HERE, name) for name in os.listdir(HERE) if name.endswith(".py"))
    tools = os.path.join(HERE, "..", "..", "tests", "tools")
    sources += [keys.HEADER, os.path.join(tools, "encrypted_records.py"), os.path.join(tools, "dicom_fixtures.py")]
    for path in sources:
        with open(path, "rb") as source:
            digest.update(source.read())
    return digest.hexdigest()


def write_elements(profile, data, manifest):
    s = Stream()
    s.u32(len(profile.elements))
    for e in profile.elements:
        s.i32(e.key), s.i32(e.uid), s.i32(e.parent), s.i32(e.tag), s.color(e.colour), s.flag(e.searchable)
        s.text(e.name), s.text(e.search_term), s.u32(len(e.synonyms))
        for synonym in e.synonyms:
            s.text(synonym)
    s.u32(len(profile.search_names))
    for uid, name in profile.search_names:
        s.i32(uid), s.text(name)
    s.write(os.path.join(data, "Elements.ykd"), "Elements")

    def element(e):
        return dict(key=e.key, uid=e.uid, parent=e.parent, tag=e.tag, colour=list(e.colour),
                    searchable=e.searchable, name=e.name, search_term=e.search_term, synonyms=e.synonyms)
    manifest["Elements.ykd"] = dict(key="Elements", counts=[len(profile.elements), len(profile.search_names)],
                                    first=element(profile.elements[0]), last=element(profile.elements[-1]),
                                    last_search_name=list(profile.search_names[-1]))


def write_body_areas(profile, data, manifest):
    s = Stream()
    definitions = list(profile.areas)
    if profile.name == "tiny":  # a second definition of a number: the first one wins
        first = definitions[-1]
        definitions.append(anatomy.BodyArea(first.number, "Repeated", 0, 7, 8, 9.0, (1.0, 2.0, 3.0), [5]))
    s.u32(len(definitions))
    for a in definitions:
        s.i32(a.number), s.i32(a.number * 10), s.text(a.name), s.text(a.name.upper()), s.i32(0), s.i32(1)
        s.i32(a.first_slice), s.i32(a.last_slice), s.f64(a.thickness)
        for value in a.extent:
            s.f64(value)
        s.i32(0), s.i32(0), s.i32(0), s.int_set(a.scan_slices)
    s.write(os.path.join(data, "BodyAreas.ykd"), "BodyAreas")

    def definition(a):
        return dict(number=a.number, first_slice=a.first_slice, last_slice=a.last_slice, thickness=a.thickness,
                    extent=list(a.extent), scan_slices=a.scan_slices, name=a.name)
    manifest["BodyAreas.ykd"] = dict(key="BodyAreas", counts=[len(definitions)], first=definition(definitions[0]),
                                     last=definition(definitions[-1]), loaded=loaded.body_areas(definitions))


def write_tumor_stages(profile, data, manifest):
    s = Stream()
    s.u32(len(profile.cell_types))
    for cell_id, name in profile.cell_types:
        s.i32(cell_id), s.text(name)
    s.u32(len(profile.stages))
    for t in profile.stages:
        s.i32(t["id"]), s.flag(t["male"]), s.flag(t["female"]), s.i32(t["area"]), s.text(t["name"])
        s.i32(t["cell"]), s.text(t["t"]), s.text(t["n"]), s.i32(t["risk"]), s.i32(t["target"])
        s.flag(t["midline"]), s.flag(t["sided"]), s.u32(len(t["spread"]))
        for uid, same, other in t["spread"]:
            s.i32(uid), s.flag(same), s.flag(other)
    s.write(os.path.join(data, "TumorStages.ykd"), "TumorStages")
    manifest["TumorStages.ykd"] = dict(key="TumorStages", counts=[len(profile.cell_types), len(profile.stages)],
                                       first_cell_type=list(profile.cell_types[0]),
                                       last_cell_type=list(profile.cell_types[-1]),
                                       first=profile.stages[0], last=profile.stages[-1],
                                       loaded=loaded.tumour_stages(profile))


def write_hierarchies(profile, data, manifest):
    s = Stream()
    s.u32(len(profile.hierarchy))
    for key, uid, parent, element, order, name in profile.hierarchy:
        s.i32(key), s.i32(uid), s.i32(parent), s.i32(element), s.i32(order), s.text(name)
    s.write(os.path.join(data, "Hierarchies.ykd"), "Hierarchies")
    with open(os.path.join(data, "Hierarchies.dat"), "w", newline="") as roots:
        roots.write(",".join(str(uid) for uid in profile.hierarchy_roots))
    names = ["key", "uid", "parent", "element", "order", "name"]
    manifest["Hierarchies.ykd"] = dict(key="Hierarchies", counts=[len(profile.hierarchy)],
                                       first=dict(zip(names, profile.hierarchy[0])),
                                       last=dict(zip(names, profile.hierarchy[-1])),
                                       loaded=loaded.hierarchy(profile.hierarchy))
    manifest["Hierarchies.dat"] = dict(roots=profile.hierarchy_roots)


def write_diagnostic_information(profile, data, manifest):
    s = Stream()
    for pairs in (profile.companions, profile.tab_headings):
        s.u32(len(pairs))
        for key, value in pairs:
            s.i32(key), s.i32(value)
    s.u32(len(profile.phrases))
    for key, kept, heading, phrase, excluded in profile.phrases:
        s.i32(key), s.i32(kept), s.i32(heading), s.text(phrase), s.flag(excluded)
    s.u32(len(profile.headings))
    for key, heading_id, title, order, values in profile.headings:
        s.i32(key), s.i32(heading_id), s.text(title), s.i32(order), s.int_set(values)
    s.u32(len(profile.tabs))
    for key, tab_id, caption, tooltip, kept, selected in profile.tabs:
        s.i32(key), s.i32(tab_id), s.text(caption), s.text(tooltip), s.i32(kept), s.flag(selected)
    s.write(os.path.join(data, "DiagnosticInformation.ykd"), "DiagnosticInformation")
    sections = [profile.companions, profile.tab_headings, profile.phrases, profile.headings, profile.tabs]

    def flat(entry):  # lists as their count and values, as the stream holds them
        values = []
        for item in entry:
            values += [len(item)] + list(item) if isinstance(item, list) else [item]
        return values
    manifest["DiagnosticInformation.ykd"] = dict(
        key="DiagnosticInformation", counts=[len(x) for x in sections],
        first=[flat(x[0]) for x in sections], last=[flat(x[-1]) for x in sections],
        loaded=loaded.diagnostic_information(profile))


def mesh_of(structure, profile):
    if structure is None:
        return meshes.empty_mesh()
    if structure.shape.kind == "tube":
        return meshes.tube_mesh(structure.shape, profile.tube_sides)
    return meshes.closed_mesh(structure.shape, structure.triangles, profile.oversampling)


def write_mesh_archives(profile, data, manifest, structures):
    names_by_uid = {e.uid: e.name for e in profile.elements}
    for number, records in sorted(profile.records.items()):
        built = [(record, mesh_of(record.structure, profile)) for record in records]
        variants = [("Y%d.zip.tiny" % number, None)]
        if profile.name == "bench":  # one archive of each kind for the loading benchmarks
            variants = [("Y%d.zip.tiny" % number, 0), ("Y%d.binary.zip.tiny" % number, 1)]
        for file_name, fixed_format in variants:
            s = Stream()
            s.u32(len(built))
            lengths = []
            for index, (record, mesh) in enumerate(built):
                data_bytes = meshes.legacy_bytes(mesh, index if fixed_format is None else fixed_format)
                s.u32(record.uid), s.u32(len(data_bytes))
                s.parts.append(data_bytes)
                lengths.append(len(data_bytes))
            s.write(os.path.join(data, file_name), "Elements")
            manifest[file_name] = dict(key="Elements", counts=[len(built)],
                                       first=dict(uid=built[0][0].uid, length=lengths[0]),
                                       last=dict(uid=built[-1][0].uid, length=lengths[-1]))
        for index, (record, mesh) in enumerate(built):
            points, triangles, volume = meshes.measures(mesh)
            x = record.structure
            closed = x is not None and x.shape.kind != "tube"
            structures.append(dict(
                area=number, record=index, uid=record.uid, name=x.name if x else names_by_uid.get(record.uid, ""),
                in_catalogue=record.uid in names_by_uid, parent=next((e.parent for e in profile.elements
                                                                      if e.uid == record.uid), 0),
                colour=list(x.colour) if x else [0, 0, 0, 0], kind=x.shape.kind if x else "none", closed=closed,
                points=points, triangles=triangles, mesh_volume=volume,
                analytic_volume=x.shape.volume() if x else None, bounds=meshes.bounds(mesh),
                scan_class=x.scan_class if x else None,
                centre=[float(v) for v in x.shape.inside_point()] if closed else None))


def generate(profile_name, out):
    profile = anatomy.PROFILES[profile_name]()
    data = os.path.join(out, "Viewer", "Data")
    os.makedirs(data, exist_ok=True)
    files, structures = {}, []
    write_elements(profile, data, files)
    write_body_areas(profile, data, files)
    write_tumor_stages(profile, data, files)
    write_hierarchies(profile, data, files)
    write_diagnostic_information(profile, data, files)
    write_mesh_archives(profile, data, files, structures)
    manifest = dict(profile=profile_name, files=files, structures=structures)
    scans.generate(profile, out, manifest)
    with open(os.path.join(out, "phantom-manifest.json"), "w") as manifest_file:
        json.dump(manifest, manifest_file, indent=1, sort_keys=True)


def file_digest(path):
    """The SHA-256 of a file's bytes, as hexadecimal text."""
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def written_files(out):
    """(relative path, size, SHA-256) of the manifest and of every file of the
    data and scans folders, which hold only generated files right after a
    run."""
    found = [os.path.join(out, "phantom-manifest.json")]
    for folder in (os.path.join(out, "Viewer", "Data"), os.path.join(out, scans.SCANS)):
        for root, _, names in os.walk(folder):
            found += [os.path.join(root, name) for name in names]
    return sorted((os.path.relpath(path, out), os.path.getsize(path), file_digest(path)) for path in found)


def read_stamp(out):
    """(stamp, [(relative path, size, SHA-256)]) of the folder, or (None, []).
    A line of an older stamp ("size path") has no checksum (None): its file
    counts as changed."""
    try:
        with open(os.path.join(out, STAMP_FILE)) as stamp_file:
            lines = stamp_file.read().splitlines()
    except OSError:
        return None, []
    listed = []
    for line in lines[1:]:
        fields = line.split(" ", 2)
        if len(fields) == 3 and len(fields[0]) == 64 and fields[1].isdigit():
            listed.append((fields[2], int(fields[1]), fields[0]))
        else:
            size, _, path = line.partition(" ")
            listed.append((path, int(size) if size.isdigit() else -1, None))
    return (lines[0].strip() if lines else None), listed


def is_current(out, wanted):
    """Whether the stamp is the wanted one and every file it lists is there
    with its size and checksum: a change that keeps a file's size counts."""
    found, listed = read_stamp(out)
    if found != wanted or not listed:
        return False
    for path, size, digest in listed:
        full = os.path.join(out, path)
        if digest is None or not os.path.isfile(full) or os.path.getsize(full) != size:
            return False
        if file_digest(full) != digest:
            return False
    return True


def remove_old_files(out):
    """The files of the old stamp, the whole scans folder (old scans and the
    viewer's area caches "S<n>.tiny" of them) and the viewer's series caches
    "Images/Series.*.set". Alignments and the save folder are not touched."""
    _, listed = read_stamp(out)
    for path, _, _ in listed:
        full = os.path.join(out, path)
        if os.path.isfile(full):
            os.remove(full)
    shutil.rmtree(os.path.join(out, scans.SCANS), ignore_errors=True)
    for cache in glob.glob(os.path.join(out, "Images", "Series.*.set")):
        os.remove(cache)
    stamp_path = os.path.join(out, STAMP_FILE)
    if os.path.exists(stamp_path):
        os.remove(stamp_path)  # a run cut short must not leave a stamp of old files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--profile", choices=sorted(anatomy.PROFILES), required=True)
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()
    wanted = stamp(arguments.profile)
    if is_current(arguments.out, wanted):
        print("phantom %s: up to date in %s" % (arguments.profile, arguments.out))
        return 0
    started = time.monotonic()
    remove_old_files(arguments.out)
    generate(arguments.profile, arguments.out)
    with open(os.path.join(arguments.out, STAMP_FILE), "w") as stamp_file:
        stamp_file.write(wanted + "\n")
        stamp_file.writelines("%s %d %s\n" % (digest, size, path)
                              for path, size, digest in written_files(arguments.out))
    print("phantom %s: written to %s in %.1f s" % (arguments.profile, arguments.out, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
