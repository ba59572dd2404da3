#pragma once
// The documents of the GUI benchmarks: a root holding a grid of bordered
// controls. The tree-only benchmarks use a bare root that draws no
// background of its own; the frame benchmarks the program's GLDocument.
#include <memory>

#include "gui/root/HeadControl.h"

class GuiBenchDocument : public HeadControl {
public:
    void DrawBackground(const Color&) override {}
};

// A new document, made the locked one, with `controls` bordered, filled
// controls of 20 x 12 units in rows of 50 from (10, 10), 40 rows at most
// (later ones lie on the earlier ones).
template <typename Document = GuiBenchDocument>
std::shared_ptr<Document> MakeGuiBenchDocument(int controls) {
    auto document = std::make_shared<Document>();
    SetLockedDocument(document);
    constexpr int kColumns = 50;
    constexpr int kRows = 40;
    for (int i = 0; i < controls; ++i) {
        const int column = i % kColumns, row = (i / kColumns) % kRows;
        auto control = std::make_shared<Control>("Box", 10 + row * 16, 10 + column * 24, 20, 12);
        control->drawBorder = true;
        control->drawBackground = true;
        control->backgroundColor = Color(51, 51, 51);
        document->AddChild(control);
    }
    return document;
}
