// The document's mouse forwarding: raw messages through the real mouse
// input thread onto a document with nothing under the cursor, and a
// scene controller that records what reaches it. The gates of the scene
// (a controller with a body area, the scene's input on, the key-alignment
// and volume forms present and hidden) decide what is forwarded; a release
// that ends a drag is no click; middle events and consumed events never
// arrive; moves clear the highlights unless the scene took them.
#include <gtest/gtest.h>

#include <set>

#include "app/document/MouseInputScene.h"
#include "vr/runtime/VRWrapper.h"

namespace mm = MouseMessage;

namespace {

using Kinds = std::set<std::string>;

class DocumentMouse : public documenttest::MouseInputScene {
protected:
    // Away from every form the tests show.
    static constexpr int kX = 600, kY = 400;

    static void MoveClickRightClickWheel() {
        Run({{mm::Move, 0, kX, kY},
             {mm::LeftDown, mm::LeftButton, kX, kY},
             {mm::LeftUp, 0, kX, kY},
             {mm::RightDown, mm::RightButton, kX, kY},
             {mm::RightUp, 0, kX, kY},
             {mm::Wheel, mm::WheelParameter(120, 0), kX, kY}});
    }

    Kinds Received() {
        const std::vector<std::string> calls = synk->Calls();
        return Kinds(calls.begin(), calls.end());
    }
};

struct GateCase {
    const char* name;
    bool bodyArea;
    bool sceneInput;
    bool keyAlignPresent;
    bool keyAlignHidden;
    bool volumeHidden;
    Kinds expected;
};

void PrintTo(const GateCase& c, std::ostream* out) { *out << c.name; }

class ForwardingGates : public DocumentMouse, public testing::WithParamInterface<GateCase> {};

const Kinds kEverything{"Move", "LeftClick", "RightClick", "Wheel"};

}  // namespace

TEST_P(ForwardingGates, MissesReachTheSceneControllerByTheGates) {
    const GateCase& c = GetParam();
    AddSynk(c.bodyArea);
    document->SceneInput = c.sceneInput;
    if (!c.keyAlignPresent) {
        document->RemoveChild(keyAlign);
        TheKeyAlignForm.Set(nullptr);
    }
    keyAlign->hidden = c.keyAlignHidden;
    volume->hidden = c.volumeHidden;
    MoveClickRightClickWheel();
    EXPECT_EQ(Received(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForwardingGates,
    testing::Values(GateCase{"EveryGateOpen", true, true, true, true, true, kEverything},
                    GateCase{"NoBodyArea", false, true, true, true, true, {}},
                    GateCase{"SceneInputOff", true, false, true, true, true, {}},
                    GateCase{"NoKeyAlignForm", true, true, false, true, true, {"Move"}},
                    GateCase{"KeyAlignFormShown", true, true, true, false, true, {"Move"}},
                    GateCase{"VolumeFormShown", true, true, true, true, false, {"Move"}}),
    [](const testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentMouse, TheReleaseThatEndsADragIsNoClickWhileTheDragWasForwarded) {
    AddSynk(true);
    document->SceneInput = true;
    Run({{mm::Move, 0, kX, kY},
         {mm::LeftDown, mm::LeftButton, kX, kY},
         {mm::Move, mm::LeftButton, kX + 20, kY + 10},
         {mm::Move, mm::LeftButton, kX + 40, kY + 20},
         {mm::LeftUp, 0, kX + 40, kY + 20}});
    const Kinds received = Received();
    EXPECT_TRUE(received.count("LeftDrag")) << "the drag was forwarded";
    EXPECT_FALSE(received.count("LeftClick")) << "the release ending it is no click";
}

TEST_F(DocumentMouse, MiddleEventsNeverArrive) {
    AddSynk(true);
    document->SceneInput = true;
    Run({{mm::MiddleDown, mm::MiddleButton, kX, kY},
         {mm::MiddleUp, 0, kX, kY},
         {mm::MiddleDown, mm::MiddleButton, kX, kY},
         {mm::Move, mm::MiddleButton, kX + 30, kY},
         {mm::MiddleUp, 0, kX + 30, kY}});
    for (const std::string& kind : Received()) EXPECT_EQ(kind, "Move");
}

TEST_F(DocumentMouse, ConsumedEventsNeverArrive) {
    AddSynk(true);
    document->SceneInput = true;
    using Handler = void (GLDocument::*)(MouseEventArgs&);
    for (const Handler handler : {&GLDocument::OnMouseMove, &GLDocument::OnLeftClick, &GLDocument::OnRightClick,
                                  &GLDocument::OnLeftDrag, &GLDocument::OnRightDrag, &GLDocument::OnMouseWheel}) {
        MouseEventArgs e(kX, kY, 0);
        e.consumed = true;
        ((*document).*handler)(e);
    }
    EXPECT_TRUE(synk->Calls().empty());
    // The same events unconsumed all arrive: the gates were open.
    for (const Handler handler : {&GLDocument::OnMouseMove, &GLDocument::OnLeftClick, &GLDocument::OnRightClick,
                                  &GLDocument::OnLeftDrag, &GLDocument::OnRightDrag, &GLDocument::OnMouseWheel}) {
        MouseEventArgs e(kX, kY, 0);
        ((*document).*handler)(e);
    }
    EXPECT_EQ(synk->Calls(), (std::vector<std::string>{"Move", "LeftClick", "RightClick", "LeftDrag", "RightDrag", "Wheel"}));
}

TEST_F(DocumentMouse, AMoveTheSceneDidNotTakeClearsTheHighlightsAndOneItTookKeepsThem) {
    AddSynk(true);
    document->SceneInput = true;
    Element* lit = Element::CreateCustom("Lit");
    Element::Highlight(lit, true, false);
    synk->consume = true;
    Run({{mm::Move, 0, kX, kY}});
    EXPECT_EQ(Element::GetHighlightText(), "Lit") << "the scene took the move";
    synk->consume = false;
    Run({{mm::Move, 0, kX + 5, kY}});
    EXPECT_EQ(Element::GetHighlightText(), "") << "nothing took it";
}

TEST_F(DocumentMouse, AfterAnEventNothingTookTheHighlightsGoOnlyWithTheSceneOnAndOutsideVR) {
    Element* lit = Element::CreateCustom("Lit");
    const auto afterFreshEvent = [&](bool consumed) {
        Element::Highlight(lit, true, false);
        MouseEventArgs e(kX, kY, 0);
        e.consumed = consumed;
        document->AfterMouseEvent(e);
        return Element::GetHighlightText() == "";
    };
    document->SceneInput = false;
    EXPECT_FALSE(afterFreshEvent(false)) << "scene input off";
    document->SceneInput = true;
    EXPECT_FALSE(afterFreshEvent(true)) << "consumed";
    EXPECT_TRUE(afterFreshEvent(false));
}

namespace {

// A form that takes every move over it, with a structure link: a click
// names its structure, as the forms' links do.
class LinkForm : public Control {
public:
    explicit LinkForm(Element* linked) : Control("LinkForm", 100, 100, 200, 200), linked_(linked) {}
    void OnMouseMove(MouseEventArgs& e) override { e.consumed = true; }
    void OnLeftClick(MouseEventArgs& e) override {
        Element::Highlight(linked_, true, true);
        e.consumed = true;
    }

private:
    Element* linked_;
};

}  // namespace

TEST_F(DocumentMouse, ThePointerLeavingTheSceneForAFormTakesTheHoverLabelAlongButNotTheHighlight) {
    AddSynk(true);
    document->SceneInput = true;
    Element* hovered = Element::CreateCustom("Hovered");
    Element* linked = Element::CreateCustom("Linked");
    document->AddChild(std::make_shared<LinkForm>(linked));
    const auto hoverInTheScene = [&] {
        Element::Highlight(hovered, true, false);
        synk->consume = true;
        Run({{mm::Move, 0, kX, kY}});
        EXPECT_EQ(Element::GetHighlightText(), "Hovered") << "the scene took the move";
    };

    hoverInTheScene();
    Run({{mm::Move, 0, 150, 150}});
    EXPECT_EQ(Element::GetHighlightText(), "") << "no label over the form";
    EXPECT_TRUE(hovered->highlighted.load()) << "still lit in the scene";

    // A link clicked on the form names its structure, and the name stays
    // while the pointer moves on over the form.
    Run({{mm::LeftDown, mm::LeftButton, 160, 160}, {mm::LeftUp, 0, 160, 160}, {mm::Move, 0, 170, 170}});
    EXPECT_EQ(Element::GetHighlightText(), "Linked");

    // Back to the scene and onto the form again: gone once more.
    hoverInTheScene();
    Run({{mm::Move, 0, 120, 180}});
    EXPECT_EQ(Element::GetHighlightText(), "");
    Element::ClearHighlights(false);
}
