#pragma once
// Quads with integer corners in the current coordinates and colour, for the
// GUI's immediate-mode drawing. Main thread, inside glBegin-free code.
namespace GL {

// One GL_QUADS primitive: (x0, y1), (x0, y0), (x1, y0), (x1, y1).
void DrawQuadInt(int x0, int x1, int y0, int y1);

// The same quad with integer texture coordinates: (s0, t0) at (x0, y1),
// (s0, t1) at (x0, y0), (s1, t1) at (x1, y0), (s1, t0) at (x1, y1). The t
// axis runs against the GUI's y axis, so a texture stored bottom row first
// shows upright for t0 = 0, t1 = 1.
void DrawTexturedQuadInt(int s0, int s1, int t0, int t1, int x0, int x1, int y0, int y1);

}  // namespace GL
