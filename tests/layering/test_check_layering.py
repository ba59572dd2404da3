#!/usr/bin/env python3
"""The layering check itself, run on small trees written for each case.

The fixture graph has three areas, low <- mid <- top, and mid has the
components first and last, in that order.
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

GRAPH = 'low:  | base\nmid: low | first last\ntop: mid | shell\n'


def write_tree(root, files):
    """Writes the files and the fixture graph under root; answers the graph file."""
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w') as f:
            f.write(text)
    graph_file = os.path.join(root, 'area-graph.txt')
    with open(graph_file, 'w') as f:
        f.write(GRAPH)
    return graph_file


def reports(files):
    with tempfile.TemporaryDirectory() as root:
        graph_file = write_tree(root, files)
        return check_layering.check_tree(check_layering.read_graph(graph_file), root)


# A tree that keeps the graph, in both spellings, with library and support
# headers beside the project's own.
SOUND = {
    'src/low/base/Base.h': '#include <vector>\n#include <vtkPoints.h>\n',
    'src/mid/first/First.h': '#include "low/base/Base.h"\n#include <low/base/Base.h>\n',
    'src/mid/last/Last.cpp': '#include "mid/first/First.h"\n#include <mid/first/First.h>\n'
                             '#include "mid/last/Last.h"\n',
    'src/top/shell/Shell.cpp': '#include <mid/last/Last.h>\n#include "low/base/Base.h"\n',
    'src/top/main.cpp': '#  include   <top/shell/Shell.h>\n',
    'tests/mid/last/LastTest.cpp': '#include "support/LogCapture.h"\n#include <gtest/gtest.h>\n'
                                   '#include "mid/last/Last.h"\n',
    'tests/support/Helper.cpp': '#include "top/shell/Shell.h"\n',
}


class LayeringCheck(unittest.TestCase):
    def test_a_tree_that_keeps_the_graph_passes(self):
        self.assertEqual(reports(SOUND), [])

    def test_back_edges_are_reported_in_either_include_spelling(self):
        cases = [
            ('area back edge, quoted', 'src/low/base/Base.h', '#include "mid/first/First.h"\n',
             'area low does not use area mid: "mid/first/First.h"'),
            ('area back edge, angled', 'src/low/base/Base.h', '#include <mid/first/First.h>\n',
             'area low does not use area mid: <mid/first/First.h>'),
            ('two areas up, angled', 'src/low/base/Base.cpp', '#include <top/shell/Shell.h>\n',
             'area low does not use area top: <top/shell/Shell.h>'),
            ('component back edge, quoted', 'src/mid/first/First.cpp', '#include "mid/last/Last.h"\n',
             'component mid/first includes mid/last, listed after it: "mid/last/Last.h"'),
            ('component back edge, angled', 'src/mid/first/First.cpp', '#include <mid/last/Last.h>\n',
             'component mid/first includes mid/last, listed after it: <mid/last/Last.h>'),
            ('test back edge, angled', 'tests/low/base/BaseTest.cpp', '#include <gtest/gtest.h>\n'
             '#include <top/shell/Shell.h>\n', 'area low does not use area top: <top/shell/Shell.h>'),
            ('bench back edge, quoted', 'bench/mid/FirstBench.cpp', '#include "top/shell/Shell.h"\n',
             'area mid does not use area top: "top/shell/Shell.h"'),
            ('unknown component, angled', 'src/mid/last/Last.h', '#include <mid/middle/Middle.h>\n',
             '<mid/middle/Middle.h> names no component of mid'),
        ]
        for name, path, text, message in cases:
            with self.subTest(name):
                self.assertEqual(reports({**SOUND, path: text}), [f'{path}: {message}'])

    def test_folders_the_graph_does_not_list_are_reported(self):
        cases = [
            ('component folder', 'src/mid/middle/Middle.h', '#include "top/shell/Shell.h"\n',
             ['src/mid/middle: folder of no component of mid in the graph',
              'src/mid/middle/Middle.h: area mid does not use area top: "top/shell/Shell.h"']),
            ('component folder, its includes within the graph', 'src/mid/middle/Middle.h',
             '#include <mid/last/Last.h>\n', ['src/mid/middle: folder of no component of mid in the graph']),
            ('area folder', 'src/side/part/Part.h', '#include "low/base/Base.h"\n',
             ['src/side: folder of no area in the graph']),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(reports({**SOUND, path: text}), expected)

    def test_the_command_fails_exactly_when_something_is_reported(self):
        for files, status in ((SOUND, 0), ({**SOUND, 'src/low/base/Up.h': '#include <top/shell/Shell.h>\n'}, 1)):
            with self.subTest(status=status), tempfile.TemporaryDirectory() as root:
                self.assertEqual(check_layering.main([write_tree(root, files), root]), status)


if __name__ == '__main__':
    unittest.main()
