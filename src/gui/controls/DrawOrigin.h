#pragma once
// Controls are drawn at a running origin instead of each moving the
// model-view matrix: on a software rasteriser every matrix change ends the
// batch of immediate-mode vertices and stores the whole drawing state again,
// so a tree of plain controls cost one draw per control. The origin is where
// the control being drawn has its top left corner, in the units of the
// current model-view matrix.
//
// Drawing code adds DrawOrigin() to its vertices. Code written in a
// control's own frame (vertices from (0, 0) to (width, height)) takes an
// OwnDrawingFrame first: it moves the matrix to the origin for its scope.
// Drawing runs on the thread that owns the context; each thread keeps its
// own origin.
#include "gl/window/GLState.h"

struct DrawOffset {
    int x = 0;
    int y = 0;
};

DrawOffset DrawOrigin();

// Moves the origin by (dx, dy) for its scope, leaving the matrix alone.
class DrawOriginShift {
public:
    DrawOriginShift(int dx, int dy);
    ~DrawOriginShift();
    DrawOriginShift(const DrawOriginShift&) = delete;
    DrawOriginShift& operator=(const DrawOriginShift&) = delete;

private:
    DrawOffset saved_;
};

// Moves the model-view matrix to the origin plus (dx, dy) and the origin to
// (0, 0) for its scope; both are restored at its end, so drawing inside may
// leave the matrix changed.
class OwnDrawingFrame {
public:
    explicit OwnDrawingFrame(int dx = 0, int dy = 0);
    ~OwnDrawingFrame();
    OwnDrawingFrame(const OwnDrawingFrame&) = delete;
    OwnDrawingFrame& operator=(const OwnDrawingFrame&) = delete;

private:
    GL::MatrixGuard matrix_;
    DrawOffset saved_;
};
