#!/usr/bin/env python3
"""Checks every include of src/, tests/ and bench/ against the area graph.

A file of area A may include the headers of A and of the areas A uses, directly
or through others. A file of src/A/C/ (component C) may include components of A
listed before C, or C itself, never one after it. Test and bench files are held
to their area's graph; inside their own area they may include any component.
Every folder of src/ and of src/A/ must be an area or a component the graph
lists, so that no code escapes the check by living where it does not look.

Both spellings of an include are read: every area exports the same src/ root,
so #include <volume/...> compiles as well as #include "volume/...".

Usage: check_layering.py GRAPH ROOT      prints each violation, exits 1 if any
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc')


def read_graph(path):
    """{area: (direct uses, components lowest first)} from the file CMake wrote."""
    graph = {}
    with open(path) as f:
        for line in f:
            if ':' not in line:
                continue
            area, rest = line.split(':', 1)
            uses, _, components = rest.partition('|')
            graph[area.strip()] = (uses.split(), components.split())
    return graph


def reachable(graph, area):
    seen, todo = {area}, [area]
    while todo:
        for used in graph[todo.pop()][0]:
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def violations_of_file(graph, top, area, component, text):
    allowed = reachable(graph, area)
    components = graph[area][1]
    found = []
    for quoted, angled in INCLUDE.findall(text):
        include = quoted or angled
        shown = f'"{quoted}"' if quoted else f'<{angled}>'
        parts = include.split('/')
        target = parts[0]
        if target not in graph:
            continue  # a library's header, test support or generated code
        if target not in allowed:
            found.append(f'area {area} does not use area {target}: {shown}')
        elif top == 'src' and target == area and component and len(parts) > 2:
            used = parts[1]
            if used not in components:
                found.append(f'{shown} names no component of {area}')
            elif component in components and components.index(used) > components.index(component):
                found.append(f'component {area}/{component} includes {area}/{used}, listed after it: {shown}')
    return found


def unlisted_folders(graph, root):
    """Folders of src/ that are no area, and of src/A/ that are no component of A."""
    found = []
    source = os.path.join(root, 'src')
    if not os.path.isdir(source):
        return found
    for area in sorted(os.listdir(source)):
        if not os.path.isdir(os.path.join(source, area)):
            continue
        if area not in graph:
            found.append(f'src/{area}: folder of no area in the graph')
            continue
        for component in sorted(os.listdir(os.path.join(source, area))):
            if os.path.isdir(os.path.join(source, area, component)) and component not in graph[area][1]:
                found.append(f'src/{area}/{component}: folder of no component of {area} in the graph')
    return found


def check_tree(graph, root):
    found = unlisted_folders(graph, root)
    for top in ('src', 'tests', 'bench'):
        for folder, _, files in os.walk(os.path.join(root, top)):
            relative = os.path.relpath(folder, root).split(os.sep)
            if len(relative) < 2 or relative[1] not in graph:
                continue
            area = relative[1]
            component = relative[2] if len(relative) > 2 else None
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for message in violations_of_file(graph, top, area, component, text):
                    found.append(f'{os.path.relpath(path, root)}: {message}')
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    found = check_tree(read_graph(argv[0]), argv[1])
    for line in found:
        print(line)
    print(f'{len(found)} layering violations')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
