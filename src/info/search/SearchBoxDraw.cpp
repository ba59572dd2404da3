// The search box's drop-down list, drawn on the main thread under the box
// in the box's own frame, from a copy of the list taken under the results
// lock.
#include <GL/glew.h>

#include <algorithm>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/IntQuads.h"
#include "gl/textures/TextureHandle.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "info/search/SearchBox.h"
#include "volume/elements/Element.h"

namespace {

const Color PanelOutline(96, 96, 96, 255);
const Color AkaColor(128, 128, 128, 255);
const Color MoreColor(128, 128, 128, 255);
const Color PlainRow(255, 255, 255, 255);

// The prefix of a row: a marker for a structure that has a mesh to show.
const char* const MeshPrefix = "   *\t";
const char* const PlainPrefix = "\t";

}  // namespace

void SearchBox::OnDraw() {
    TextBox::OnDraw();
    const OwnDrawingFrame ownFrame;
    DrawList();
}

void SearchBox::DrawList() {
    std::vector<Element*> list;
    std::int32_t selected;
    int listWidth, listHeight;
    {
        // List, selection and extent are copied in one hold of the lock, so they belong together;
        // the drawing below then runs without it.
        std::lock_guard guard(resultsLock_);
        if (results_.empty()) return;
        list = results_;
        selected = selectedIndex_;
        listWidth = listWidth_;
        listHeight = listHeight_;
    }
    if (!font) return;
    const int lineHeight = font->GetLineHeight();
    const int rows = VisibleRows();
    const Color highlight = highlightColor;
    const String search = GetText();
    const String lowerSearch = search.ToLower();

    // The panel: the box's picture tinted white, then its outline.
    const int panelTop = lineHeight;
    if (background) {
        // The guard ends with this block, before the untextured outline is drawn.
        GuiTextureGuard texturing;
        glColor4ub(255, 255, 255, GuiOpacity);
        background->Bind();
        GL::DrawTexturedQuadInt(0, 1, 0, 1, 0, listWidth, panelTop, panelTop + listHeight);
    }
    const Color outline = IsMouseOver() ? highlight : PanelOutline;
    glColor4ub(outline.r, outline.g, outline.b, GuiOpacity);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2i(1, panelTop);
    glVertex2i(1, panelTop + listHeight - 1);
    glVertex2i(listWidth, panelTop + listHeight - 1);
    glVertex2i(listWidth, panelTop);
    glEnd();

    // With 25 visible rows and 40 results, 25 are drawn and the last line reports 15 more;
    // MeasureList has added a line of height for it.
    const std::size_t shown = std::min(std::size_t(std::max(rows, 0)), list.size());
    const double x0 = leftMargin;
    for (std::size_t i = 0; i < shown; ++i) {
        const Element* element = list[i];
        // With lines of 20, row 2 starts at 20 + 40 + 4 = 64. RowAt reverses this, as floor(64 /
        // 20) - 1 = 2, so a change to the layout here must be made there too.
        const double y = panelTop + double(i) * lineHeight + TextTopOffset;
        Color colour = PlainRow;
        // The selection colour wins over the structure's own colour, which marks a row shown on at
        // least one side.
        if (std::int32_t(i) == selected)
            colour = highlight;
        else if (element->shownLeft || element->shownRight)
            colour = element->GetColor();
        double x = x0;
        // DrawText returns the width drawn; adding it up places each part after the one before.
        x += font->DrawText(colour, x, y, element->GetObject() ? MeshPrefix : PlainPrefix);
        const String name = element->GetName();
        x += font->DrawTextHighlighted(colour, x, y, name, search, highlight);
        // Not empty only when the name itself lacks the text, so the row shows which synonym
        // matched.
        if (const String alias = MatchingAlias(*element, lowerSearch); !alias.empty()) {
            x += font->DrawText(AkaColor, x, y, " aka ");
            font->DrawTextHighlighted(colour, x, y, alias, search, highlight);
        }
    }
    if (list.size() > shown)
        font->DrawText(MoreColor, x0, panelTop + double(shown) * lineHeight + TextTopOffset,
                       MoreResultsText(list.size() - shown));
}
