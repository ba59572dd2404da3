#pragma once
// What an independent reader sees of an STL file: tests/tools/stl_check.py,
// which reads the file with numpy alone (no VTK, none of the program's
// code), counts its open and non-manifold edges and measures each connected
// piece.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/PythonTool.h"

namespace testsupport {

struct StlPiece {
    std::int64_t triangles = 0;
    double area = 0.0;
    // Positive when the piece faces outward.
    double signedVolume = 0.0;
};

struct StlFacts {
    // False when the reader failed; its output is then in `text`.
    bool read = false;
    std::int64_t triangles = 0;
    std::int64_t boundaryEdges = -1;
    std::int64_t nonManifoldEdges = -1;
    // Largest enclosed volume first.
    std::vector<StlPiece> pieces;
    std::string text;
};

inline StlFacts ReadStlFacts(const std::string& path) {
    const ToolRun run = RunPythonTool("stl_check.py", "'" + path + "'");
    StlFacts facts;
    facts.text = run.output;
    if (run.exitCode != 0) return facts;
    std::istringstream lines(run.output);
    std::string word;
    while (lines >> word) {
        if (word == "triangles") {
            lines >> facts.triangles;
        } else if (word == "boundary_edges") {
            lines >> facts.boundaryEdges;
        } else if (word == "non_manifold_edges") {
            lines >> facts.nonManifoldEdges;
        } else if (word == "piece") {
            StlPiece piece;
            lines >> piece.triangles >> piece.area >> piece.signedVolume;
            facts.pieces.push_back(piece);
        }
    }
    facts.read = facts.triangles > 0 && facts.boundaryEdges >= 0 && !lines.bad();
    return facts;
}

}  // namespace testsupport
