// Elements changed on one thread while another draws them: display flags and
// colour, meshes with their kind bits and bounds, and a custom element made
// while another thread already holds its uid. Under ThreadSanitizer these
// show the shared state is free of races; in every build the reader checks
// that it only sees whole values; the lock-order check of the sanitizer
// watches a highlight slot that reads meshes while Highlight holds its list.
#include <gtest/gtest.h>
#include <vtkBoundingBox.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"
#include "volume/support/WriteWhileReading.h"

namespace {

using testsupport::WriteWhileReading;

TEST(ElementThreads, ReaderSeesWholeColoursAndFlagsWhileAnotherThreadChangesThem) {
    Element* e = Element::CreateCustom("Flags");
    const Color initial = e->GetColor();
    const Color red(255, 0, 0, 255);
    const Color blue(0, 0, 255, 128);
    constexpr int rounds = 2000;
    int unexpectedColours = 0;
    int reads = 0;
    WriteWhileReading(
        rounds,
        [&](int round) {
            const bool odd = round % 2 == 1;
            e->SetColor(odd ? red : blue);
            Element::SetVisible(e, {.left = odd, .right = !odd});
            e->highlighted = odd;
        },
        [&] {
            const Color c = e->GetColor();
            if (c != initial && c != red && c != blue) ++unexpectedColours;
            // Written one after the other, so any mix may be seen; the read
            // itself is what the sanitizer checks.
            (void)e->IsShown();
            ++reads;
        });
    EXPECT_EQ(unexpectedColours, 0);
    EXPECT_GT(reads, 0);
    // The last round was odd: red, shown on the left only, highlighted.
    EXPECT_EQ(e->GetColor(), red);
    EXPECT_TRUE(e->shownLeft);
    EXPECT_FALSE(e->shownRight);
    EXPECT_TRUE(e->highlighted);
    // Every round showed one side, so every round listed the element.
    const std::vector<Element*> shown = Element::GetShownList();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), e), rounds);
}

TEST(ElementThreads, KindAndBoundsAreReadWholeWhileMeshesComeAndGo) {
    Element* e = Element::CreateCustom("Meshes");
    const auto tube = ComplexObject::MakeCylinder(glm::dvec3(0, 0, 0), glm::dvec3(0, 0, 10), 1.0);
    double tubeBounds[6];
    tube->GetBounds().GetBounds(tubeBounds);
    int unexpectedBounds = 0;
    int unexpectedKinds = 0;
    WriteWhileReading(
        40,
        [&](int round) {
            Element::DetachObject(e);
            Element::AttachObject(e, tube, round % 2 == 0 ? Element::KindReference : Element::KindTool);
        },
        [&] {
            const std::uint8_t kind = e->GetKind();
            if ((kind & ~(Element::KindReference | Element::KindTool)) != 0) ++unexpectedKinds;
            const vtkBoundingBox bounds = e->GetBounds();
            // Empty before the first attach, then always the one tube's box.
            if (!bounds.IsValid()) return;
            double b[6];
            bounds.GetBounds(b);
            if (!std::equal(b, b + 6, tubeBounds)) ++unexpectedBounds;
            (void)e->GetObjectLocked();
        });
    EXPECT_EQ(unexpectedKinds, 0);
    EXPECT_EQ(unexpectedBounds, 0);
    EXPECT_EQ(e->GetKind(), Element::KindReference | Element::KindTool);
    EXPECT_EQ(e->GetObjectLocked(), tube);
}

TEST(ElementThreads, CustomElementIsNamedAndFiledBeforeAnotherThreadSeesItsName) {
    // An element registered early under the uid the next custom element
    // takes: a reader that holds it sees the name and parent arrive.
    const std::int32_t uid = Element::CreateCustom("Probe")->GetUid() - 1;
    Element* held = Element::FindOrCreate(uid);
    EXPECT_EQ(held->GetName(), "");
    int halfMade = 0;
    WriteWhileReading(
        1, [&](int) { EXPECT_EQ(Element::CreateCustom("Named")->GetUid(), uid); },
        [&] {
            const String name = held->GetName();
            const std::int32_t parent = held->GetParentUid();
            // Name and parent are set in one hold of the registry lock: a
            // reader that sees the name sees the parent too.
            if (name == "Named" && parent != Element::CustomParentUid) ++halfMade;
            if (name != "Named" && name != "") ++halfMade;
        });
    EXPECT_EQ(halfMade, 0);
    EXPECT_EQ(held->GetName(), "Named");
    EXPECT_EQ(held->GetParentUid(), Element::CustomParentUid);
}

TEST(ElementThreads, MeshGettersAndHighlightTextAreReadWholeWhileAnotherThreadReplacesThem) {
    Element* e = Element::CreateCustom("Replaced");
    Element* other = Element::CreateCustom("Other");
    const auto small = ComplexObject::MakeSphere(glm::dvec3(0), 1.0f, 8, 8);
    const auto large = ComplexObject::MakeSphere(glm::dvec3(0), 2.0f, 8, 8);
    Element::AttachObject(e, small, Element::KindReference);
    Element::ClearHighlights(false);
    // A slot such as the document's: it reads meshes and the selection while
    // Highlight still holds the highlight list.
    int slotCalls = 0;
    boost::signals2::scoped_connection slot = ElementHighlightChanged().connect([&] {
        (void)e->GetWorkingObject();
        (void)Element::GetSelectionList();
        ++slotCalls;
    });
    int unexpected = 0;
    WriteWhileReading(
        300,
        [&](int round) {
            if (round % 50 == 0) {
                Element::DetachObject(e);
                Element::AttachObject(e, small, Element::KindReference);
            }
            Element::SetWorkingObject(e, round % 2 ? large : small);
            if (round % 3 == 0) Element::ResetWorkingObject(e);
            Element::ClearHighlights(true);
            Element::Highlight(round % 2 ? e : other, true, true);
        },
        [&] {
            const auto mesh = e->GetObject();
            const auto drawn = e->GetSecondaryObject();
            const auto working = e->GetWorkingObject();
            if (mesh && mesh != small) ++unexpected;
            if (drawn && drawn != small) ++unexpected;
            if (working && working != small && working != large) ++unexpected;
            const String text = Element::GetHighlightText();
            if (text != "" && text != "Replaced" && text != "Other") ++unexpected;
            (void)Element::GetHighlightList();
        });
    EXPECT_EQ(unexpected, 0);
    // Each round highlights once after clearing, and clears what the round
    // before highlighted.
    EXPECT_EQ(slotCalls, 300 + 299);
    EXPECT_EQ(e->GetWorkingObject(), large);
    EXPECT_EQ(Element::GetHighlightText(), "Replaced");
    Element::ClearHighlights(false);
}

TEST(ElementThreads, FreshElementHasEmptyBounds) {
    EXPECT_FALSE(Element::CreateCustom("Fresh")->GetBounds().IsValid());
}

TEST(ElementThreads, ElementFramebufferFromASecondThreadStopsDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check exists in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            (void)Element::GetElementFBO();
            std::thread other([] { (void)Element::GetElementFBO(); });
            other.join();
        },
        "the element framebuffer belongs to the main thread");
#endif
}

}  // namespace
