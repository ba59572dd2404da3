// What a page draws, read back from the test window: a structure link's
// colour by its state (white under the mouse, blue until resolved, the
// structure's colour while shown, white while highlighted) and a rule row's
// line at half the row's height. Each test saves PNGs of the window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "info/support/HypertextFixture.h"

namespace {

class HypertextDraw : public hypertexttest::HypertextFixture {
protected:
    void SetUp() override {
        HypertextFixture::SetUp();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        page = std::make_shared<TextControl>("Page", PageTop, PageLeft, 400, 300);
        root->AddChild(page);
    }
    void TearDown() override {
        glDisable(GL_BLEND);
        HypertextFixture::TearDown();
    }

    void Redraw() {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
    }

    // Pixels of that exact colour inside a row of the page.
    int CountColour(const Control::ControlPtr& row, int r, int g, int b) {
        int count = 0;
        for (int y = PageTop + row->GetTop(); y < PageTop + row->GetTop() + row->GetHeight(); ++y)
            for (int x = PageLeft + row->GetLeft(); x < PageLeft + row->GetLeft() + row->GetWidth(); ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                count += (p.r == r && p.g == g && p.b == b) ? 1 : 0;
            }
        return count;
    }

    static constexpr int PageTop = 40;
    static constexpr int PageLeft = 30;
    std::shared_ptr<TextControl> page;
};

}  // namespace

TEST_F(HypertextDraw, AStructureLinkTakesItsColourByTheOrderOfItsStates) {
    Element* structure = Element::CreateCustom("MMMMMMMM");
    structure->SetColor(Color(0, 255, 0, 255));
    page->BuildFromText("<{" + String(structure->GetUid()) + "}>", PageTextOrigin::Program);
    const auto link = std::dynamic_pointer_cast<ElementLink>(page->CopyChildren().at(0));
    ASSERT_TRUE(link);
    ASSERT_EQ(link->GetStructure(), nullptr);

    struct Case {
        const char* state;
        const char* picture;
        std::function<void()> enter;
        int r, g, b;
    };
    const std::vector<Case> cases{
        {"not yet resolved", "link-unresolved.png", [] {}, 128, 128, 255},
        {"under the mouse", "link-under-mouse.png", [&] { Control::SetMouseOver(link); }, 255, 255, 255},
        {"resolved and neither shown nor highlighted", "link-resolved.png",
         [&] {
             Control::SetMouseOver(nullptr);
             link->Update();
         },
         128, 128, 255},
        {"shown on the left", "link-shown.png", [&] { structure->shownLeft = true; }, 0, 255, 0},
        {"highlighted while shown", "link-highlighted.png", [&] { structure->highlighted = true; }, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.enter();
        Redraw();
        SaveWindowPng(c.picture);
        EXPECT_GT(CountColour(link, c.r, c.g, c.b), 20) << "the glyphs' cores";
        for (const auto& other : std::vector<std::array<int, 3>>{{128, 128, 255}, {255, 255, 255}, {0, 255, 0}}) {
            if (other != std::array<int, 3>{c.r, c.g, c.b}) {
                EXPECT_EQ(CountColour(link, other[0], other[1], other[2]), 0);
            }
        }
    }
    structure->shownLeft = false;
    structure->highlighted = false;
}

TEST_F(HypertextDraw, ARuleRowDrawsItsLineAtHalfItsHeight) {
    page->BuildFromText("above\n<HR>\nbelow", PageTextOrigin::Program);
    const std::vector<Control::ControlPtr> rows = page->CopyChildren();
    ASSERT_EQ(rows.size(), 6u);
    const Control::ControlPtr rule = rows[2];
    ASSERT_EQ(std::string(rule->name), "HR");
    EXPECT_EQ(rule->GetHeight(), LineHeight() / 2);
    EXPECT_EQ(rule->GetWidth(), 400) << "as wide as the page";
    Redraw();
    SaveWindowPng("page-rule.png");
    const int x = PageLeft + 200;
    const int top = PageTop + rule->GetTop();
    std::vector<int> lit;
    for (int y = top - 2; y < top + rule->GetHeight() + 2; ++y)
        if (WindowPixel(x, y).r == 255) lit.push_back(y);
    // Two adjacent rows, their middle (pixel centres at y + 0.5) within half
    // a pixel of half the row's height: an odd height puts the line between
    // two rows.
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[1], lit[0] + 1);
    const double drawnMiddle = lit[0] + 1.0;
    EXPECT_LE(std::abs(drawnMiddle - (top + rule->GetHeight() / 2.0)), 0.5)
        << "rows " << lit[0] << ", " << lit[1] << " of a row from " << top << " high " << rule->GetHeight();
}
