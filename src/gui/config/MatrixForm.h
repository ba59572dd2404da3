#pragma once
// A 4 x 4 grid of number fields mirroring a 4 x 4 matrix of doubles, of
// floats, or both (column-major, the element of row r and column c at
// 4 * c + r): every 50th update writes the matrices into the fields, and
// every edit of a field writes all fields back into them. With both bound
// the fields show the float matrix. The "Identity" button has no action.
//
// Threads: edits arrive on the main thread (keys) and the mouse input
// thread, updates on the main thread. The form's lock serialises the two
// exchanges, and the bound matrices are written under it only. Lock order:
// DrawLock, the form's lock, a field's edit lock.
#include <array>
#include <memory>
#include <mutex>

#include "gui/frames/Form.h"

class Button;
class TextBox;

class MatrixForm : public Form {
public:
    static constexpr int FieldWidth = 75;
    // Updates between two refreshes of the fields.
    static constexpr int RefreshInterval = 50;

    // Hidden, without a close box, grown around its fields; no matrix bound.
    MatrixForm(String name, int topValue, int leftValue);
    ~MatrixForm() override;

    // Counts the updates of all matrix forms; every RefreshInterval-th one
    // refreshes the fields.
    void OnUpdate() override;

    // Writes the bound matrices into the fields ("%f"), the float matrix last.
    void RefreshBoxes();
    // Reads the fields into the bound matrices: a field that is no number
    // gives 0.
    void ApplyBoxes();

    // Binds the matrices the form mirrors; empty unbinds. They must outlive
    // the binding. The program itself binds none.
    void Bind(double* doubles, float* floats);

    // The field of row r and column c is boxes[c][r], named "Boxes[c][r]".
    std::array<std::array<std::shared_ptr<TextBox>, 4>, 4> boxes;
    std::shared_ptr<Button> buttonIdentity;

private:
    void LayOut();

    std::mutex exchangeLock_;
    double* doubles_ = nullptr;  // guarded by exchangeLock_
    float* floats_ = nullptr;    // guarded by exchangeLock_
};
