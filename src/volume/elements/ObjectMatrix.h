#pragma once
// The object transform that element and structure drawing reads: the matrix
// the current group's meshes are drawn under. The volume sets write it
// before they draw their groups and volumes; drawing callbacks read it.
//
// One value for the whole process. It is written and read on the drawing
// thread, but a lock keeps a reader elsewhere (a tool asking where a
// structure was drawn) from seeing half a matrix.
#include <glm/mat4x4.hpp>

glm::dmat4 GetObjectMatrix();
void SetObjectMatrix(const glm::dmat4& m);
