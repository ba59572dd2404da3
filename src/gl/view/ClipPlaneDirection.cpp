/*
 * Translates between clip plane direction names, their numbers and their plane normals through one
 * table, whose order must match the ClipPlaneDirection enum because the position of an entry is
 * its number.
 */
#include "gl/view/ClipPlaneDirection.h"

#include <array>

namespace {

struct Direction {
    const char* name;
    glm::dvec4 normal;
};

// Indexed by the direction's number.
const std::array<Direction, 7> kDirections{{
    {"Left", {1.0, 0.0, 0.0, 1.0}},
    {"Right", {-1.0, 0.0, 0.0, 1.0}},
    {"Anterior", {0.0, -1.0, 0.0, 1.0}},
    {"Posterior", {0.0, 1.0, 0.0, 1.0}},
    {"Inferior", {0.0, 0.0, -1.0, 1.0}},
    {"Superior", {0.0, 0.0, 1.0, 1.0}},
    {"Wand", {0.0, 0.0, 1.0, 1.0}},
}};

const glm::dvec4 kOtherNormal{0.0, 0.0, 1.0, 1.0};

}  // namespace

int ClipPlaneDirectionFromName(const String& name) {
    for (std::size_t i = 0; i < kDirections.size(); ++i)
        if (name == kDirections[i].name) return int(i);
    return ClipPlaneNone;
}

String ClipPlaneDirectionName(int direction) {
    // Covers ClipPlaneNone, which is -1, before the cast to an unsigned index.
    if (direction < 0 || direction >= int(kDirections.size())) return "None";
    return kDirections[std::size_t(direction)].name;
}

glm::dvec4 ClipPlaneDirectionNormal(const String& name) {
    const int direction = ClipPlaneDirectionFromName(name);
    // An unknown name yields -1, which must not reach the table.
    return direction == ClipPlaneNone ? kOtherNormal : kDirections[std::size_t(direction)].normal;
}
