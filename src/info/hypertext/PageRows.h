#pragma once
// The rows of a hypertext page other than rules and pictures: a link to a
// structure, a link to a web address and a line of plain text. Each is a
// label made with an empty name, keeps its own height when the page lays it
// out and wraps its text to the width it is given.
//
// Threads: the mouse handlers run on the mouse input thread and touch only
// the element registry, the highlight list, the document's hooks and the
// system's opener; drawing and the per-frame update run on the main thread.
#include <atomic>
#include <cstdint>

#include "gui/widgets/Label.h"

class Element;

// A row of a page: what the three row kinds share.
class PageTextRow : public Label {
public:
    // Moves, takes a positive width, keeps the height the text gave it and
    // wraps the text again.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;

protected:
    explicit PageTextRow(int leftMarginValue);
};

// A link to a structure. The registry record is taken in the per-frame
// update, so a link made before its structure was known still reaches it.
class ElementLink : public PageTextRow {
public:
    static const Color LinkBlue;
    // The cursor shown over links (help).
    static constexpr int LinkCursor = 11;

    explicit ElementLink(std::int32_t uid);

    void OnUpdate() override;
    void OnDraw() override;
    bool HitTest(const MouseEventArgs& e) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;

    // The text colour by the rules of links: white under the mouse, blue
    // until resolved, white while highlighted, the structure's colour while
    // shown on a side, else blue.
    Color LinkColour();
    Element* GetStructure() const { return structure_; }
    const std::int32_t uid;

private:
    std::atomic<Element*> structure_{nullptr};
};

// A link to a web address. Only http and https addresses are opened: pages
// come from relay servers, and the system's opener would run anything else
// (local programs, files, script addresses) with the user's rights.
class URLLink : public PageTextRow {
public:
    explicit URLLink(String address);

    void OnDraw() override;
    // Only the text itself is clickable: the measured text width stands for
    // the row's width.
    bool HitTest(const MouseEventArgs& e) override;
    void OnMouseEnter() override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;

    const String address;
};

// Whether the opener may be given the address: it begins with "http://" or
// "https://", in any case.
bool IsWebAddress(const String& address);

// A line of plain text, white under the mouse as elsewhere.
class TextInfo : public PageTextRow {
public:
    TextInfo();

    void OnMouseMove(MouseEventArgs& e) override;
};
