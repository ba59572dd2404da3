"""What the viewer's reference-data loaders should hold after reading the
files of a profile, worked out from the profile itself: the first record of
a key wins, sets hold each value once, and the hierarchy is the tree of the
nodes reachable from the first entry, children sorted by order."""


def first_wins(pairs):
    table = {}
    for key, value in pairs:
        table.setdefault(key, value)
    return table


def body_areas(definitions):
    table = first_wins((a.number, a) for a in definitions)
    return {str(n): dict(first_slice=a.first_slice, last_slice=a.last_slice, thickness=a.thickness,
                         extent=list(a.extent), scan_slices=sorted(set(a.scan_slices)))
            for n, a in table.items()}


def tumour_stages(profile):
    cells = first_wins(profile.cell_types)
    stages = first_wins((t["id"], t) for t in profile.stages)
    return dict(
        cell_types={str(i): name for i, name in cells.items()},
        stages={str(i): dict(name=t["name"], male=t["male"], female=t["female"], area=t["area"], target=t["target"],
                             spread=[list(entry) for entry in t["spread"]],
                             label="%s %s T%s N%s" % (t["name"], cells.get(t["cell"], ""), t["t"], t["n"]))
                for i, t in stages.items()})


def diagnostic_information(profile):
    companions = {}
    for key, value in profile.companions:
        companions.setdefault(str(key), []).append(value)
    phrases = first_wins((key, (heading, phrase, excluded)) for key, _, heading, phrase, excluded in profile.phrases)
    headings = first_wins((key, (hid, title, order)) for key, hid, title, order, _ in profile.headings)
    tabs = first_wins((key, (tid, caption, tooltip, selected)) for key, tid, caption, tooltip, _, selected
                      in profile.tabs)
    return dict(
        companions=companions, tab_headings=[list(pair) for pair in profile.tab_headings],
        phrases={str(k): dict(heading=h, phrase=p, excluded=e) for k, (h, p, e) in phrases.items()},
        headings={str(k): dict(id=i, title=t, order=o) for k, (i, t, o) in headings.items()},
        tabs={str(k): dict(id=i, caption=c, tooltip=t, selected=s) for k, (i, c, t, s) in tabs.items()})


def hierarchy(entries):
    """{uid: {depth, element, children}} of the attached nodes, and the uids
    of the entries left outside the tree. Every entry of the profiles hangs
    under its key, so a node takes the entries filed under its uid."""
    by_key = {}
    for key, uid, parent, element, order, name in entries:
        by_key.setdefault(key, []).append((uid, element if element else uid, order))
    first = min(entries, key=lambda entry: entry[0])  # the smallest key, first in the file among equals
    tree, attached = {}, set()

    def attach(uid, element, depth):
        attached.add(uid)
        children = sorted(by_key.get(uid, []), key=lambda child: child[2])
        tree[str(uid)] = dict(depth=depth, element=element, children=[child[0] for child in children])
        for child_uid, child_element, _ in children:
            attach(child_uid, child_element, depth + 1)
    attach(first[1], first[3] if first[3] else first[1], 0)
    return dict(tree=tree, outside=[e[1] for e in entries if e[1] not in attached])
