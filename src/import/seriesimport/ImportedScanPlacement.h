#pragma once
// Where an imported scan lands in the scene. A scan keeps its file's
// coordinates, which often lie far from the body area's frame (a CT with x
// from -158 to -73 mm against a frame from 0 to 350 mm): it would load and
// stay out of sight. A scan that does not meet the frame is moved to the
// frame's centre through its own alignment translation (the local placement
// that the alignment documents keep with the rest of the set), and the
// click position (the slice the views show) moves to the scan's centre. A
// scan that meets the frame stays where its file puts it; the click moves
// to its centre only when the slice shown misses it. The set's first scan
// is always centred, and a scan the user aligned before goes back to where
// it was aligned.
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "import/seriesimport/ModalImportPrompt.h"

class BasicVolumeTexture;

struct ScanPlacement {
    // Whether the scan is moved; the shift, in the set's scene millimetres,
    // is added to its alignment translation.
    bool moved = false;
    glm::dvec3 shift{0.0};
    // Whether the click moves, and where to: the scan's centre after the
    // move, in world coordinates.
    bool clickMoved = false;
    glm::dvec4 click{0.0, 0.0, 0.0, 1.0};
};

// Whether a scan moves: into the frame's centre when it misses the frame
// (a scan joining others), to the frame's centre in any case (the set's
// first scan, whose file's origin the set puts at the frame's centre), or
// to where its centre was (a scan the user aligned before).
enum class PlacementRule { IntoTheFrame, Centre, AtStoredCentre };

// The placement of a scan whose box in the set's scene coordinates is
// [scanMinimum, scanMaximum], for a body area whose frame is the world box
// of the extent about the origin, worldToScene taking world points to the
// set's scene coordinates, with the click and the slices' normal (world
// coordinates) as they are; storedCentre (world) is where AtStoredCentre
// puts the scan's centre. Whatever the rule, the click moves to the scan's
// centre when the scan moved or the slice shown misses it.
ScanPlacement PlaceImportedScan(const glm::dmat4& worldToScene, const glm::dvec3& extent,
                                const glm::dvec3& scanMinimum, const glm::dvec3& scanMaximum,
                                const glm::dvec4& click, const glm::dvec4& normal,
                                PlacementRule rule = PlacementRule::IntoTheFrame,
                                const glm::dvec4& storedCentre = glm::dvec4(0.0, 0.0, 0.0, 1.0));

// The import roads' last step: for "Replace All Images" the scene's volumes
// go first (the new volume exists by now, so a refused import keeps them),
// then the volume joins the scene's set. A scan with an alignment document
// of its own (ScanAlignment.h) takes that alignment ("Placed " +
// name + " where it was aligned before"); any other is placed as above, the
// set's first scan centred, and the move is logged ("Placed " + name + " at
// the body area's centre, moved by (x, y, z) mm"). The scan's alignment is
// kept from then on (KeepScanAlignment). Nothing without a scene.
// Any thread.
void AddImportedVolume(const std::shared_ptr<BasicVolumeTexture>& volume, ImportMode mode);
