"""The phantom's anatomy: body areas, catalogue, structures and their shapes,
and the report and tumour tables, per profile. Everything is derived from
the profile and a fixed seed, so one profile always gives the same files.

Template x grows towards the patient's left, as DICOM's patient x does and
as the viewer counts sides: every "Left ..." structure lies at the larger x,
and the slice views draw it under the letter "L".

Only the tiny profile carries the loaders' edge cases (repeated keys in every
table, a record without points, a uid missing from the catalogue, one uid in
two records, hierarchy entries out of order, an orphan, ...): tests read it.
"""

import math
import random
from dataclasses import dataclass, field

from shapes import Cylinder, Ellipsoid, TorusArc, Tube

ROOT_UID = 5004664
# The structures of the default and bench profiles are catalogue structures
# (the tiny profile keeps the uids its tests name):
# the viewer takes uids from 5,000,000 to 9,999,999 for those (the structure
# menus offer "Text..." and "Find Slice" for them only). These first uids keep
# clear of the hierarchy's node uids (5,000,000 + index), the body areas' and
# the root's uids (5,004,xxx) and the extra catalogue entries (6,000,000 +).
CATALOGUE_UIDS = range(5000000, 10000000)
HEAD_AND_NECK_FIRST_UID = 5101001
CHEST_FIRST_UID = 5102001
BENCH_FIRST_UID = 5110000
# Intensity classes of the scans that later rasterise these shapes.
AIR, LUNG, FAT, SOFT_TISSUE, BLOOD, BONE = 0, 25, 70, 110, 140, 230


@dataclass
class BodyArea:
    number: int
    name: str
    group_uid: int
    first_slice: int
    last_slice: int
    thickness: float
    extent: tuple
    scan_slices: list  # as written: a repeat stays in the file


@dataclass
class Structure:
    uid: int
    name: str
    area: int
    shape: object
    scan_class: int
    colour: tuple
    paired: bool = False
    triangles: int = 1500  # the mesh's target


@dataclass
class Element:
    key: int
    uid: int
    parent: int
    tag: int
    colour: tuple
    searchable: bool
    name: str
    search_term: str = ""
    synonyms: list = field(default_factory=list)


@dataclass
class HierarchyGroup:
    """A tree node that gathers structures of one body area under a name of
    its own, as the real tree gathers the eyes or the vertebrae. It names no
    element: it stands for the element of its own uid."""
    uid: int
    area: int
    name: str
    members: list  # structure names


@dataclass
class MeshRecord:
    uid: int
    structure: object  # a Structure, or None for a record without points


@dataclass
class Profile:
    name: str
    areas: list
    structures: list
    elements: list
    search_names: list
    records: dict  # area number -> [MeshRecord]
    hierarchy: list  # (key, uid, parent, element uid, order, name)
    hierarchy_roots: list  # uid per body area, area 1 first
    companions: list
    tab_headings: list
    phrases: list  # (key, kept, heading, phrase, excluded)
    headings: list  # (key, id, title, order, set)
    tabs: list  # (key, id, caption, tooltip, kept, selected)
    cell_types: list  # (id, name)
    stages: list  # dicts
    oversampling: float
    tube_sides: int


def colour(rng):
    return (rng.randrange(40, 256), rng.randrange(40, 256), rng.randrange(40, 256), 255)


def tiny():
    rng = random.Random(1)
    chest = BodyArea(2, "Chest", 5004002, 1, 30, 4.0, (128.0, 128.0, 120.0), list(range(1, 31)) + [12])
    head = BodyArea(1, "Head and Neck", 5004001, 1, 16, 4.0, (128.0, 128.0, 64.0), list(range(1, 16, 2)))
    s = Structure
    chest_structures = [
        s(2000101, "Left Lung", 2, Ellipsoid((86, 64, 62), (18, 26, 40)), LUNG, colour(rng), True),
        s(2000102, "Right Lung", 2, Ellipsoid((42, 64, 62), (18, 26, 40)), LUNG, colour(rng), True),
        s(2000103, "Heart", 2, Ellipsoid((66, 54, 48), (15, 13, 17)), BLOOD, colour(rng), False, 2000),
        s(2000104, "Aorta", 2, Cylinder((64, 76), 5, 20, 100), BLOOD, colour(rng)),
        s(2000105, "Trachea", 2, Tube([(64, 50, 118), (64, 50, 84), (64, 54, 74)], 6), AIR, colour(rng)),
        s(2000106, "Spinal Cord", 2, Tube([(64, 98, 2), (64, 98, 118)], 4), SOFT_TISSUE, colour(rng)),
        s(2000107, "Vertebra T5", 2, Cylinder((64, 98), 10, 44, 56), BONE, colour(rng)),
        s(2000109, "Left Rib 5", 2, TorusArc((64, 70, 50), 48, 3, -70, 80), BONE, colour(rng), True, 3000),
        s(2000110, "Right Rib 5", 2, TorusArc((64, 70, 50), 48, 3, 100, 250), BONE, colour(rng), True, 3000),
    ]
    aortic_arch = s(2000104, "Aorta", 2, Cylinder((64, 60), 5, 102, 112), BLOOD, chest_structures[3].colour)
    stray = s(2000199, "Stray Structure", 2, Ellipsoid((20, 20, 20), (6, 6, 6)), SOFT_TISSUE, colour(rng))
    head_structures = [
        s(2000201, "Brain", 1, Ellipsoid((64, 64, 40), (40, 46, 18)), SOFT_TISSUE, colour(rng), False, 2500),
        s(2000202, "Left Eye", 1, Ellipsoid((84, 22, 30), (8, 8, 8)), SOFT_TISSUE, colour(rng), True),
        s(2000203, "Right Eye", 1, Ellipsoid((44, 22, 30), (8, 8, 8)), SOFT_TISSUE, colour(rng), True),
        s(2000204, "Mandible", 1, TorusArc((64, 56, 10), 34, 4, 200, 340), BONE, colour(rng), False, 3000),
        s(2000205, "Thyroid Gland", 1, Ellipsoid((64, 92, 8), (12, 6, 5)), SOFT_TISSUE, colour(rng)),
        s(2000206, "Cervical Spinal Cord", 1, Tube([(64, 104, 1), (64, 100, 62)], 4), SOFT_TISSUE, colour(rng)),
    ]
    thymus_uid = 2000111
    records = {
        2: [MeshRecord(x.uid, x) for x in chest_structures]
        + [MeshRecord(thymus_uid, None), MeshRecord(stray.uid, stray), MeshRecord(aortic_arch.uid, aortic_arch)],
        1: [MeshRecord(x.uid, x) for x in head_structures],
    }

    elements = [Element(ROOT_UID, ROOT_UID, 0, 0, (255, 255, 255, 255), False, "Anatomy"),
                Element(head.group_uid, head.group_uid, ROOT_UID, 1, (200, 200, 200, 255), False, "Head and Neck"),
                Element(chest.group_uid, chest.group_uid, ROOT_UID, 2, (200, 200, 200, 255), False, "Chest")]
    for x in chest_structures + head_structures:
        area = chest if x.area == 2 else head
        name = " Thyroid Gland " if x.uid == 2000205 else x.name  # outer blanks, as typed once
        elements.append(Element(x.uid, x.uid, area.group_uid, 0, x.colour, True, name, x.name.lower(),
                                [x.name.upper()] if x.paired else []))
    elements.append(Element(thymus_uid, thymus_uid, chest.group_uid, 0, colour(rng), True, "Thymus", "thymus"))
    extras = ["Lymph Node Level II", "Parotid Gland", "Oesophagus", "Pericardium", "Diaphragm",
              "Pulmonary Trunk", "Superior Vena Cava", "Azygos Vein", "Sternum", "Clavicle"]
    for i, name in enumerate(extras):
        group = head.group_uid if i < 2 else chest.group_uid
        elements.append(Element(2000300 + i, 2000300 + i, group, 0, colour(rng), i % 3 != 0, name))
    # A second record of the heart's key: the first one read wins.
    elements.append(Element(2000103, 2000103, chest.group_uid, 9, (1, 2, 3, 4), True, "Heart (second record)"))
    search_names = [(2000103, "Cor"), (2000101, "Pulmo sinister"), (2000102, "Pulmo dexter"),
                    (2000103, "Cardiac muscle"), (2000201, "Encephalon"), (1999999, "Nothing at all")]

    # Hierarchy entries as written: (key, uid, parent, element uid, order, name).
    hierarchy = [(0, ROOT_UID, 0, 0, 0, "Anatomy"),
                 (ROOT_UID, chest.group_uid, ROOT_UID, chest.group_uid, 2, "Chest"),
                 (ROOT_UID, head.group_uid, ROOT_UID, 0, 1, "Head and Neck"),  # element uid 0: its own uid
                 (chest.group_uid, 4000001, chest.group_uid, 0, 1, "Lungs")]
    order = {2000101: 2, 2000102: 1}  # children written out of order
    for i, x in enumerate(chest_structures):
        parent = 4000001 if x.uid in order else chest.group_uid
        hierarchy.append((parent, 5000000 + i, parent, x.uid, order.get(x.uid, 10 - i), x.name))
    for i, x in enumerate(head_structures):
        hierarchy.append((head.group_uid, 5000100 + i, head.group_uid, x.uid, i, x.name))
    hierarchy.append((7777777, 5009999, 7777777, 2000300, 0, "Orphan"))

    companions = [(2000101, 2000102), (2000101, 2000999), (2000102, 2000101), (2000103, 2000104)]
    tab_headings = [(1, 10), (1, 11), (2, 12)]
    phrases = [(2000101, 0, 10, "The %LeftRightUpDownSideways lung is clear.", 0),
               (2000102, 0, 10, "The %LeftRightUpDownSideways lung is clear.", 0),
               (2000103, 7, 11, "The heart is of normal size.", 0),
               (2000111, 0, 11, "The thymus is involuted.", 1),  # excluded
               (2000201, 0, 12, "The brain shows no lesion.", 0),
               (2000103, 0, 11, "Second phrase of the heart.", 0)]  # repeated key: dropped
    headings = [(10, 10, "Lungs", 2, [1, 2]), (11, 11, "Heart and Vessels", 1, []), (12, 12, "Head", 3, [3]),
                (10, 10, "Lungs again", 9, [])]
    tabs = [(1, 1, "Chest", "Findings of the chest", 0, 1), (2, 2, "Head", "Findings of the head", 0, 0),
            (1, 1, "Chest again", "", 0, 0)]
    cell_types = [(1, "Squamous Cell Carcinoma"), (2, "Adenocarcinoma"), (2, "Repeated cell type")]
    stages = [
        dict(id=3000001, male=1, female=1, area=2, name="Lung Cancer", cell=2, t="2a", n="1", risk=3000001,
             target=2000101, midline=0, sided=1, spread=[(2000102, 0, 1), (2000103, 1, 0)]),
        dict(id=3000002, male=0, female=0, area=2, name="Thymoma", cell=1, t="1", n="0", risk=3000002,
             target=2000111, midline=1, sided=0, spread=[]),
        dict(id=3000003, male=1, female=0, area=1, name="Thyroid Cancer", cell=1, t="", n="", risk=3000003,
             target=2000205, midline=1, sided=0, spread=[(2000206, 1, 1)]),
        dict(id=3000004, male=0, female=1, area=1, name="Orbital Tumour", cell=9, t="3", n="2", risk=3000004,
             target=2000202, midline=0, sided=1, spread=[]),
        dict(id=3000001, male=0, female=1, area=1, name="Repeated stage", cell=1, t="4", n="3", risk=3000001,
             target=2000201, midline=0, sided=0, spread=[]),
    ]
    return Profile("tiny", [head, chest], chest_structures + head_structures + [aortic_arch, stray], elements,
                   search_names, records, hierarchy, [head.group_uid, chest.group_uid], companions, tab_headings,
                   phrases, headings, tabs, cell_types, stages, oversampling=8, tube_sides=24)


def _organ_grid(rng, area, count, first_uid, extent, triangles, names):
    """count structures spread through the area: ellipsoids, cylinders, rib
    arcs and tubes in turn, each named from the list."""
    structures = []
    ex, ey, ez = extent
    for i in range(count):
        uid = first_uid + i
        kind = i % 4
        cx, cy, cz = rng.uniform(0.2, 0.8) * ex, rng.uniform(0.2, 0.8) * ey, rng.uniform(0.2, 0.8) * ez
        size = min(extent) * rng.uniform(0.04, 0.1)
        name = names[i % len(names)] + ("" if i < len(names) else " %d" % (i // len(names) + 1))
        if kind == 0:
            shape, klass = Ellipsoid((cx, cy, cz), (size, size * 1.3, size * 1.6)), SOFT_TISSUE
        elif kind == 1:
            shape, klass = Cylinder((cx, cy), size * 0.6, cz - size * 2, cz + size * 2), BLOOD
        elif kind == 2:
            shape, klass = TorusArc((ex / 2, ey / 2, cz), min(ex, ey) * 0.35, size * 0.3, -70 + rng.uniform(0, 20),
                                    80 + rng.uniform(0, 20)), BONE
        else:
            shape, klass = Tube([(cx, cy, cz - size * 3), (cx + size, cy, cz), (cx, cy, cz + size * 3)],
                                size * 0.4), AIR
        structures.append(Structure(uid, name, area, shape, klass, colour(rng), i % 2 == 0, triangles))
    return structures


def _catalogue(profile_areas, structures, rng, extra_count):
    elements = [Element(ROOT_UID, ROOT_UID, 0, 0, (255, 255, 255, 255), False, "Anatomy")]
    for area in profile_areas:
        elements.append(Element(area.group_uid, area.group_uid, ROOT_UID, area.number, (200, 200, 200, 255),
                                False, area.name))
    groups = {area.number: area.group_uid for area in profile_areas}
    for x in structures:
        elements.append(Element(x.uid, x.uid, groups[x.area], 0, x.colour, True, x.name, x.name.lower(),
                                [x.name.upper()]))
    for i in range(extra_count):
        elements.append(Element(6000000 + i, 6000000 + i, ROOT_UID, 0, colour(rng), True, "Catalogue Entry %d" % i))
    return elements


def _hierarchy(areas, structures, groups):
    """The tree: the root, each body area below it, and below each area its
    structures in list order; a group sits where its first member would and
    holds its members in list order."""
    area_uid = {a.number: a.group_uid for a in areas}
    hierarchy = [(0, ROOT_UID, 0, 0, 0, "Anatomy")]
    for area in areas:
        hierarchy.append((ROOT_UID, area.group_uid, ROOT_UID, area.group_uid, area.number, area.name))
    parent_of = {}
    for group in groups:
        members = [i for i, x in enumerate(structures) if x.area == group.area and x.name in group.members]
        assert len(members) == len(group.members), "every member of %s is a structure" % group.name
        parent = area_uid[group.area]
        hierarchy.append((parent, group.uid, parent, 0, members[0], group.name))
        parent_of.update((structures[i].uid, group.uid) for i in members)
    for i, x in enumerate(structures):
        parent = parent_of.get(x.uid, area_uid[x.area])
        hierarchy.append((parent, 5000000 + i, parent, x.uid, i, x.name))
    return hierarchy


def _finding(structure):
    """The report's sentence for a structure. A paired one's side comes from
    the report, which puts "left" or "right" in place of the placeholder: its
    own name's side would be said twice ("The left left lung")."""
    if not structure.paired:
        return "The " + structure.name.lower() + " is unremarkable."
    name = structure.name.lower()
    for side in ("left ", "right "):
        if name.startswith(side):
            name = name[len(side):]
    return "The %LeftRightUpDownSideways " + name + " is unremarkable."


def _assembled(name, areas, structures, rng, extra_elements, search_count, oversampling, groups=()):
    assert all(x.uid in CATALOGUE_UIDS for x in structures), "a structure outside the catalogue's uids"
    records = {area.number: [MeshRecord(x.uid, x) for x in structures if x.area == area.number] for area in areas}
    elements = _catalogue(areas, structures, rng, extra_elements)
    # Every structure is found by its own name, as in real reference data;
    # filler names make up the rest of the index.
    search_names = [(x.uid, x.name) for x in structures]
    search_names += [(elements[i % len(elements)].uid, "Search Name %d" % i)
                     for i in range(max(0, search_count - len(search_names)))]
    hierarchy = _hierarchy(areas, structures, groups)
    phrases = [(x.uid, 0, 10, _finding(x), 0) for x in structures]
    roots = [a.group_uid for a in sorted(areas, key=lambda a: a.number)]
    return Profile(name, areas, structures, elements, search_names, records, hierarchy, roots,
                   [(structures[0].uid, structures[1].uid)], [(1, 10)], phrases,
                   [(10, 10, "Findings", 1, [])], [(1, 1, "Findings", "All findings", 0, 1)],
                   [(1, "Adenocarcinoma")],
                   [dict(id=3000001, male=1, female=1, area=structures[0].area, name="Tumour", cell=1, t="1", n="0",
                         risk=3000001, target=structures[0].uid, midline=0, sided=1, spread=[])],
                   oversampling, tube_sides=24)


def _chest(triangles):
    """60 structures of a chest 350 x 350 x 300 mm: 12 vertebrae with their 24
    ribs, lungs, heart and great vessels, airways, and the organs about them.
    The patient's left is the larger x: the heart, the aorta, the spleen and
    the stomach lie there, the liver and the venae cavae on the right."""
    rng = random.Random(3)
    spine, cx = (175.0, 250.0), 175.0
    x = []

    def add(name, shape, klass, paired=False, target=triangles):
        x.append(Structure(CHEST_FIRST_UID + len(x), name, 2, shape, klass, colour(rng), paired, target))

    for level in range(12):
        z = 270.0 - level * 21.0
        add("Vertebra T%d" % (level + 1), Cylinder(spine, 14, z - 8, z + 8), BONE)
        add("Left Rib %d" % (level + 1), TorusArc((cx, 200, z - 6), 105, 5, -70, 80), BONE, True)
        add("Right Rib %d" % (level + 1), TorusArc((cx, 200, z - 6), 105, 5, 100, 250), BONE, True)
    add("Left Lung", Ellipsoid((235, 180, 170), (50, 70, 100)), LUNG, True)
    add("Right Lung", Ellipsoid((115, 180, 170), (52, 70, 105)), LUNG, True)
    add("Heart", Ellipsoid((185, 150, 120), (45, 38, 48)), BLOOD)
    add("Aorta", Cylinder((195, 215), 13, 40, 235), BLOOD)
    add("Pulmonary Trunk", Cylinder((170, 140), 12, 160, 200), BLOOD)
    add("Superior Vena Cava", Cylinder((135, 150), 10, 160, 250), BLOOD)
    add("Inferior Vena Cava", Cylinder((145, 185), 12, 20, 90), BLOOD)
    add("Trachea", Tube([(175, 150, 298), (175, 155, 220)], 9), AIR, target=0)
    add("Left Main Bronchus", Tube([(175, 155, 220), (210, 165, 195)], 6), AIR, True, 0)
    add("Right Main Bronchus", Tube([(175, 155, 220), (140, 165, 200)], 7), AIR, True, 0)
    add("Oesophagus", Tube([(175, 200, 298), (180, 205, 150), (190, 190, 30)], 8), SOFT_TISSUE, target=0)
    add("Spinal Cord", Tube([(175, 262, 2), (175, 262, 298)], 6), SOFT_TISSUE, target=0)
    add("Sternum", Ellipsoid((175, 80, 180), (14, 6, 70)), BONE)
    add("Thymus", Ellipsoid((175, 100, 220), (25, 10, 25)), SOFT_TISSUE)
    add("Liver", Ellipsoid((135, 160, 45), (80, 60, 40)), SOFT_TISSUE)
    add("Spleen", Ellipsoid((250, 210, 50), (25, 35, 30)), BLOOD)
    add("Stomach", Ellipsoid((225, 140, 55), (40, 30, 30)), SOFT_TISSUE)
    add("Left Clavicle", Ellipsoid((230, 100, 285), (55, 8, 8)), BONE, True)
    add("Right Clavicle", Ellipsoid((120, 100, 285), (55, 8, 8)), BONE, True)
    add("Left Scapula", Ellipsoid((265, 265, 235), (35, 8, 50)), BONE, True)
    add("Right Scapula", Ellipsoid((85, 265, 235), (35, 8, 50)), BONE, True)
    add("Diaphragm", Ellipsoid((175, 180, 85), (120, 90, 8)), SOFT_TISSUE)
    add("Mediastinal Lymph Node", Ellipsoid((160, 170, 200), (6, 5, 7)), SOFT_TISSUE)
    add("Hilar Lymph Node", Ellipsoid((200, 175, 185), (6, 5, 7)), SOFT_TISSUE)
    return x


def _head_and_neck(triangles):
    """35 structures of a head and neck 256 x 256 x 200 mm."""
    rng = random.Random(4)
    x = []

    def add(name, shape, klass, paired=False, target=triangles):
        x.append(Structure(HEAD_AND_NECK_FIRST_UID + len(x), name, 1, shape, klass, colour(rng), paired, target))

    add("Brain", Ellipsoid((128, 140, 145), (70, 85, 50)), SOFT_TISSUE)
    add("Cerebellum", Ellipsoid((128, 190, 100), (45, 25, 20)), SOFT_TISSUE)
    add("Brainstem", Cylinder((128, 165), 12, 70, 110), SOFT_TISSUE)
    for side, sx in (("Left", 158), ("Right", 98)):  # the patient's left at the larger x
        inward = 1 if sx < 128 else -1  # towards the midline
        add(side + " Eye", Ellipsoid((sx, 55, 120), (12, 12, 12)), SOFT_TISSUE, True)
        add(side + " Lens", Ellipsoid((sx, 44, 120), (4, 2, 4)), SOFT_TISSUE, True)
        add(side + " Optic Nerve", Tube([(sx, 67, 120), (128, 120, 115)], 2.5), SOFT_TISSUE, True, 0)
        add(side + " Carotid Artery", Cylinder((sx + 10 * inward, 150), 4, 5, 95), BLOOD, True)
        add(side + " Jugular Vein", Cylinder((sx - 5 * inward, 165), 5, 5, 95), BLOOD, True)
        add(side + " Parotid Gland", Ellipsoid((sx - 28 * inward, 120, 80), (10, 18, 20)), SOFT_TISSUE, True)
        add(side + " Submandibular Gland", Ellipsoid((sx - 8 * inward, 90, 60), (10, 10, 8)), SOFT_TISSUE, True)
    add("Mandible", TorusArc((128, 120, 55), 60, 6, 200, 340), BONE)
    add("Maxilla", Ellipsoid((128, 70, 85), (35, 20, 12)), BONE)
    add("Tongue", Ellipsoid((128, 95, 65), (22, 30, 12)), SOFT_TISSUE)
    add("Larynx", Cylinder((128, 120), 14, 20, 50), SOFT_TISSUE)
    add("Thyroid Gland", Ellipsoid((128, 110, 12), (24, 9, 10)), SOFT_TISSUE)
    add("Pituitary Gland", Ellipsoid((128, 130, 118), (5, 5, 4)), SOFT_TISSUE)
    add("Trachea", Tube([(128, 125, 20), (128, 130, 1)], 8), AIR, target=0)
    add("Oesophagus", Tube([(128, 145, 45), (128, 150, 1)], 7), SOFT_TISSUE, target=0)
    add("Spinal Cord", Tube([(128, 185, 1), (128, 175, 90)], 5), SOFT_TISSUE, target=0)
    for level in range(7):
        z = 10.0 + level * 12.0
        add("Vertebra C%d" % (7 - level), Cylinder((128, 185), 12, z, z + 9), BONE)
    add("Hyoid Bone", TorusArc((128, 120, 45), 18, 3, 200, 340), BONE)
    add("Cervical Lymph Node", Ellipsoid((95, 130, 40), (6, 5, 8)), SOFT_TISSUE)
    return x


def default():
    head = BodyArea(1, "Head and Neck", 5004001, 1, 100, 2.0, (256.0, 256.0, 200.0), list(range(1, 98, 4)))
    chest = BodyArea(2, "Chest", 5004002, 1, 150, 2.0, (350.0, 350.0, 300.0), list(range(1, 151)))
    rng = random.Random(2)
    structures = _head_and_neck(8500) + _chest(11000)
    eyes = [side + part for side in ("Left ", "Right ") for part in ("Eye", "Lens", "Optic Nerve")]
    vertebrae = ["Vertebra C%d" % level for level in range(1, 8)]
    groups = [HierarchyGroup(4001001, head.number, "Eyes", eyes),
              HierarchyGroup(4001002, head.number, "Cervical Vertebrae", vertebrae)]
    return _assembled("default", [head, chest], structures, rng, 10, 150, oversampling=2, groups=groups)


def bench():
    area = BodyArea(1, "Bench", 5004001, 1, 400, 1.0, (400.0, 400.0, 400.0), list(range(1, 401)))
    rng = random.Random(2)
    names = ["Lung", "Heart", "Vessel", "Airway", "Vertebra", "Rib", "Gland", "Nerve", "Muscle", "Node"]
    structures = _organ_grid(rng, area.number, 2000, BENCH_FIRST_UID, area.extent, 5000, names)
    return _assembled("bench", [area], structures, rng, 10000 - 2003, 15000, oversampling=1.5)


PROFILES = {"tiny": tiny, "default": default, "bench": bench}
