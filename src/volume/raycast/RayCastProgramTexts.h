#pragma once
// The GLSL texts of the ray caster's programs.
extern const char* const PeelVertexSource;
extern const char* const PeelFragmentSource;
extern const char* const BoundsVertexSource;
extern const char* const BoundsFragmentSource;

// The texture unit of the peel program's "Displacement" sampler. "LastDepth"
// (a 2D sampler) takes unit 0, and a program may not sample two kinds of
// texture on one unit, so the mesh drawing binds a mesh's displacement
// volume here while the depth pass runs.
constexpr int PeelDisplacementUnit = 1;
