#!/usr/bin/env python3
"""Checks every quoted include of src/, tests/ and bench/ against the area graph.

A file of area A may include the headers of A and of the areas A uses, directly
or through others. A file of src/A/C/ (component C) may include components of A
listed before C, or C itself, never one after it. Test and bench files are held
to their area's graph; inside their own area they may include any component.

Usage: check_layering.py GRAPH ROOT      prints each violation, exits 1 if any
       check_layering.py --self-test GRAPH   shows that a back edge is caught
"""
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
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
    for include in INCLUDE.findall(text):
        parts = include.split('/')
        target = parts[0]
        if target not in graph:
            continue  # a library's header, test support or generated code
        if target not in allowed:
            found.append(f'area {area} does not use area {target}: "{include}"')
        elif top == 'src' and target == area and component and len(parts) > 2:
            used = parts[1]
            if used not in components:
                found.append(f'"{include}" names no component of {area}')
            elif component in components and components.index(used) > components.index(component):
                found.append(f'component {area}/{component} includes {area}/{used}, listed after it: "{include}"')
    return found


def check_tree(graph, root):
    found = []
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


def self_test(graph):
    """A tree with one deliberate back edge of each kind must fail the check."""
    areas = list(graph)
    low, high = areas[0], areas[-1]
    component_area = next(a for a in areas if len(graph[a][1]) >= 2)
    first, last = graph[component_area][1][0], graph[component_area][1][-1]
    with tempfile.TemporaryDirectory() as root:
        def write(path, text):
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        write(f'src/{low}/x/Low.h', f'#include "{high}/Top.h"\n')
        write(f'src/{component_area}/{first}/Early.cpp', f'#include "{component_area}/{last}/Late.h"\n')
        write(f'src/{component_area}/{last}/Late.cpp', f'#include "{component_area}/{first}/Early.h"\n')
        write(f'tests/{low}/x/LowTest.cpp', f'#include "{high}/Top.h"\n#include <vector>\n')
        found = check_tree(graph, root)
    expected = [f'src/{low}/x/Low.h', f'src/{component_area}/{first}/Early.cpp', f'tests/{low}/x/LowTest.cpp']
    for path in expected:
        if not any(line.startswith(path + ':') for line in found):
            print(f'self-test: the back edge in {path} was not reported')
            return 1
    if len(found) != len(expected):
        print('self-test: unexpected reports:\n  ' + '\n  '.join(found))
        return 1
    print(f'self-test: {len(found)} deliberate back edges reported')
    return 0


def main(argv):
    if len(argv) == 2 and argv[0] == '--self-test':
        return self_test(read_graph(argv[1]))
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
