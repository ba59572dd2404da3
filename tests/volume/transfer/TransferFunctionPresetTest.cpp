// The window, the preset list and its point editing, and the "Preset"
// elements other documents carry. No OpenGL involved.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "volume/transfer/TransferFunction.h"

namespace {

// Location comes first here and in the picking calls, but MovePreset and MovePresetById take alpha
// first and then location. Swapping the two compiles without complaint, so check the order when
// adding a case.
TransferFunctionPreset Preset(float location, float alpha, Color color = Color(255, 255, 255)) {
    return TransferFunctionPreset{location, alpha, color};
}

}  // namespace

// Each setter limits its own side only: a minimum below 0 becomes 0 and a maximum above 1 becomes
// 1, while values that are not finite fall back to 0 or 1. A bound that crosses the other takes it
// along. So a minimum of 1.5 lifts the maximum past 1, and a maximum of -5 pulls the minimum below
// 0.
TEST(TransferFunctionWindow, SettersClampAndDragTheOtherBound) {
    struct Case {
        const char* name;
        float startMinimum, startMaximum;
        bool setMinimum;
        float value;
        float minimum, maximum;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"negative minimum is 0", 0.2f, 0.6f, true, -0.5f, 0.0f, 0.6f},
        {"minimum above maximum raises it", 0.2f, 0.6f, true, 0.8f, 0.8f, 0.8f},
        {"maximum above 1 is 1", 0.2f, 0.6f, false, 2.0f, 0.2f, 1.0f},
        {"maximum below minimum lowers it", 0.2f, 0.6f, false, -5.0f, -5.0f, -5.0f},
        {"minimum beyond float range is 0", 0.2f, 0.6f, true, std::numeric_limits<float>::infinity(), 0.0f, 0.6f},
        {"NaN minimum is 0", 0.2f, 0.6f, true, nan, 0.0f, 0.6f},
        {"NaN maximum is 1", 0.2f, 0.6f, false, nan, 0.2f, 1.0f},
        {"minimum above 1 is kept", 0.2f, 0.6f, true, 1.5f, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        TransferFunction tf;
        // The minimum is set first and the maximum second. As 0.6 lies above 0.2, the second call
        // does not drag the first bound, and the case starts from exactly the pair it names.
        tf.SetWindowMinimum(c.startMinimum);
        tf.SetWindowMaximum(c.startMaximum);
        if (c.setMinimum)
            tf.SetWindowMinimum(c.value);
        else
            tf.SetWindowMaximum(c.value);
        EXPECT_EQ(tf.GetWindowMinimum(), c.minimum) << c.name;
        EXPECT_EQ(tf.GetWindowMaximum(), c.maximum) << c.name;
    }
}

TEST(TransferFunctionPresets, GetPresetsSortsTheStoredListByLocation) {
    TransferFunction tf;
    // The list goes in unsorted, and reading it is what puts it in order.
    tf.SetPresets({Preset(0.7f, 0.1f), Preset(0.2f, 0.2f), Preset(0.5f, 0.3f)});
    const auto presets = tf.GetPresets();
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].location, 0.2f);
    EXPECT_EQ(presets[1].location, 0.5f);
    EXPECT_EQ(presets[2].location, 0.7f);
    // Sorted in place: a picked pointer now refers to the sorted order.
    TransferFunctionPreset* first = tf.PickPreset(0.2f, 0.2f, 0.01f, 0.01f);
    ASSERT_NE(first, nullptr);
    // The front element gets location 0.9 through the pointer, so the next read must sort it to
    // the back.
    tf.MovePreset(first, 0.9f, 0.9f);
    EXPECT_EQ(tf.GetPresets().back(), Preset(0.9f, 0.9f));
}

// A plain less-than is no valid sort order once NaN is involved, since NaN compares as neither
// smaller nor larger than any number. The list mixes both kinds to check that the sort still puts
// all numbers first, in ascending order.
TEST(TransferFunctionPresets, NaNLocationsSortLastWithoutBreakingTheOrder) {
    TransferFunction tf;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<TransferFunctionPreset> list;
    for (int i = 0; i < 40; ++i)
        list.push_back(Preset(i % 3 == 0 ? nan : float((i * 37) % 41) / 41.0f, 0.5f));
    tf.SetPresets(list);
    const auto presets = tf.GetPresets();
    ASSERT_EQ(presets.size(), list.size());
    // Starting at the size means that no NaN has been seen yet. From the first NaN on, firstNaN
    // stays at its index, and any number found later fails the check below.
    std::size_t firstNaN = presets.size();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        if (std::isnan(presets[i].location)) {
            firstNaN = std::min(firstNaN, i);
        } else {
            EXPECT_LT(i, firstNaN) << "a number after a NaN";
            if (i > 0) {
                EXPECT_LE(presets[i - 1].location, presets[i].location);
            }
        }
    }
    // Every index divisible by 3 from 0 to 39 got a NaN, which makes 14 of the 40 entries. The
    // count shows that none was lost or turned into a number.
    EXPECT_EQ(presets.size() - firstNaN, 14u);
}

TEST(TransferFunctionPresets, DefaultPresetsRunFromBlueToRed) {
    TransferFunction tf;
    tf.SetPresets({Preset(0.3f, 1.0f)});
    // The call replaces the whole list, so the preset at 0.3 must be gone, and the given alpha
    // applies to all five points.
    tf.SetDefaultPresets(0.4f);
    const std::vector<TransferFunctionPreset> expected = {
        Preset(0.0f, 0.4f, Color(0, 0, 255)),    Preset(0.25f, 0.4f, Color(0, 255, 255)),
        Preset(0.5f, 0.4f, Color(0, 255, 0)),    Preset(0.75f, 0.4f, Color(255, 255, 0)),
        Preset(1.0f, 0.4f, Color(255, 0, 0)),
    };
    EXPECT_EQ(tf.GetPresets(), expected);
}

TEST(TransferFunctionPresets, PointerOperationsActOnlyOnElementsOfTheList) {
    TransferFunction tf;
    tf.SetPresets({Preset(0.1f, 0.1f), Preset(0.5f, 0.5f), Preset(0.9f, 0.9f)});
    // Zero tolerances still find a preset whose location and alpha match exactly.
    TransferFunctionPreset* middle = tf.PickPreset(0.5f, 0.5f, 0.0f, 0.0f);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(tf.FindPreset(middle), middle);

    // This copy equals the middle preset in value but lives outside the list. It shows that
    // membership goes by address: a comparison by value would find the middle preset, and the
    // calls below would move or remove it.
    TransferFunctionPreset outside = Preset(0.5f, 0.5f);
    // A miss gives a pointer to a placeholder at location -1 instead of null, and the same one for
    // each miss, so callers can read through the result but must not take non-null as found.
    const TransferFunctionPreset* sentinel = tf.FindPreset(&outside);
    EXPECT_EQ(*sentinel, (TransferFunctionPreset{-1.0f, 0.0f, Color(255, 255, 255, 255)}));
    EXPECT_EQ(tf.FindPreset(nullptr), sentinel);
    // A pointer into the middle of an element is no element.
    auto* misaligned = reinterpret_cast<TransferFunctionPreset*>(reinterpret_cast<char*>(middle) + 4);
    EXPECT_EQ(tf.FindPreset(misaligned), sentinel);

    // Pointers that are not elements of the list are ignored, with no error and no change to any
    // preset.
    tf.MovePreset(&outside, 0.0f, 0.0f);
    tf.MovePreset(nullptr, 0.0f, 0.0f);
    tf.MovePreset(misaligned, 0.0f, 0.0f);
    tf.RemovePreset(&outside);
    tf.RemovePreset(nullptr);
    EXPECT_EQ(tf.GetPresets(), (std::vector{Preset(0.1f, 0.1f), Preset(0.5f, 0.5f), Preset(0.9f, 0.9f)}));

    // Alpha is the first number and location the second. At 0.6 the preset stays between 0.1 and
    // 0.9, so the sort in the next read leaves it in its slot and the pointer is still good for
    // the removal that follows.
    tf.MovePreset(middle, 0.25f, 0.6f);
    EXPECT_EQ(tf.GetPresets()[1], Preset(0.6f, 0.25f));
    tf.RemovePreset(middle);
    EXPECT_EQ(tf.GetPresets(), (std::vector{Preset(0.1f, 0.1f), Preset(0.9f, 0.9f)}));

    tf.AddPreset(Preset(0.3f, 0.7f, Color(1, 2, 3)));
    EXPECT_EQ(tf.GetPresets()[1], Preset(0.3f, 0.7f, Color(1, 2, 3)));
}

// Dyadic locations keep every distance and bound exact.
TEST(TransferFunctionPresets, PickFindsTheNearestWithinBothTolerances) {
    TransferFunction tf;
    // The red channel serves as a label for telling the presets apart. The list is deliberately
    // not in location order and is not read before picking, because GetPresets would sort it and
    // change which of two equally near presets comes first.
    tf.SetPresets({Preset(0.375f, 0.5f, Color(1, 0, 0)), Preset(0.4375f, 0.875f, Color(2, 0, 0)),
                   Preset(0.5625f, 0.5f, Color(3, 0, 0)), Preset(0.4375f, 0.5f, Color(4, 0, 0))});
    struct Case {
        float location, alpha, locationTolerance, alphaTolerance;
        int expectedRed;  // 0: none
    };
    // Tolerances include their bounds. At 0.390625 red 1 is 0.015625 away and red 4 is 0.046875
    // away; both qualify and the nearer wins. At 0.5 red 3 and red 4 are both exactly 0.0625 away,
    // and red 3 is taken because it stands earlier in the list. The last two cases each miss on
    // one axis only.
    const Case cases[] = {
        {0.390625f, 0.5f, 0.0625f, 0.0625f, 1},
        {0.453125f, 0.5f, 0.0625f, 0.0625f, 4},    // red 2 is outside the alpha tolerance
        {0.453125f, 0.875f, 0.0625f, 0.0625f, 2},
        {0.453125f, 0.6875f, 0.0625f, 0.25f, 2},   // red 2 and 4 equally near: the first in list order
        {0.5f, 0.5f, 0.0625f, 0.0f, 3},            // 0.4375 and 0.5625 equally near, on the bounds
        {0.75f, 0.5f, 0.0625f, 0.0625f, 0},
        {0.375f, 0.25f, 0.0625f, 0.0625f, 0},
    };
    for (const Case& c : cases) {
        const TransferFunctionPreset* picked = tf.PickPreset(c.location, c.alpha, c.locationTolerance, c.alphaTolerance);
        if (c.expectedRed == 0) {
            EXPECT_EQ(picked, nullptr) << c.location << " " << c.alpha;
        } else {
            ASSERT_NE(picked, nullptr) << c.location << " " << c.alpha;
            EXPECT_EQ(picked->color.r, c.expectedRed) << c.location << " " << c.alpha;
        }
    }
}

TEST(TransferFunctionPresetElements, WrittenWithLocationAlphaAndColorInThatOrder) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* parent = document.NewElement("TransferFunctionPresets");
    // A new element belongs to the document but not to its tree. It has to be inserted before
    // printing, or the output would not contain it.
    document.InsertEndChild(parent);
    // Without a parent the write reports failure. The printed text below holds a single Preset, so
    // nothing was added by this attempt.
    EXPECT_FALSE(TransferFunction::WritePreset(Preset(0.5f, 0.5f), document, nullptr));
    ASSERT_TRUE(TransferFunction::WritePreset(Preset(0.25f, 0.125f, Color(255, 128, 0, 64)), document, parent));
    // Compact printing leaves out line breaks and indentation, so the whole output can be compared
    // as one string. Here the location is the fraction itself, not a data value as in a presets
    // file.
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    EXPECT_EQ(std::string(printer.CStr()),
              "<TransferFunctionPresets><Preset Location=\"0.250000\" Alpha=\"0.125000\" Color=\"FF800040\"/>"
              "</TransferFunctionPresets>");
}

TEST(TransferFunctionPresetElements, ReadWalksFromTheFirstPresetThroughEverySibling) {
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse("<List><Other Location=\"9\"/>"
                             "<Preset Location=\"0.25\" Alpha=\"0.5\" Color=\"FF800040\"/>"
                             "<Extra Location=\"0.75\" Color=\"00FF00\"/>"
                             "</List>"),
              tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* parent = document.FirstChildElement("List");
    // The cursor carries the position between calls. Null means start at the first Preset child;
    // otherwise reading goes on with the next sibling, whatever its name.
    const tinyxml2::XMLElement* cursor = nullptr;
    TransferFunctionPreset preset;
    ASSERT_TRUE(TransferFunction::ReadPreset(preset, parent, cursor));
    // The colour's alpha byte is not read: presets carry opacity as alpha.
    EXPECT_EQ(preset, Preset(0.25f, 0.5f, Color(255, 128, 0, 255)));
    ASSERT_TRUE(TransferFunction::ReadPreset(preset, parent, cursor));
    EXPECT_STREQ(cursor->Name(), "Extra");
    // The same variable still held alpha 0.5 from the previous read, so the 0 proves that a
    // missing attribute resets the field instead of leaving the old value.
    EXPECT_EQ(preset, Preset(0.75f, 0.0f, Color(0, 255, 0, 255)));  // missing alpha reads as 0
    // Running out of siblings gives false and sets the cursor back to null. A further call would
    // begin again at the first preset, so loops must stop at the first false.
    EXPECT_FALSE(TransferFunction::ReadPreset(preset, parent, cursor));
    EXPECT_EQ(cursor, nullptr);

    const tinyxml2::XMLElement* none = nullptr;
    EXPECT_FALSE(TransferFunction::ReadPreset(preset, nullptr, none));
    // Parsing again discards the old tree, and with it the elements that parent pointed into, so
    // the list is looked up afresh. An element of another name is not accepted as the first one.
    document.Parse("<List><Other/></List>");
    EXPECT_FALSE(TransferFunction::ReadPreset(preset, document.FirstChildElement("List"), none));
}

TEST(TransferFunctionPresetElements, WrittenPresetsReadBack) {
    const std::vector<TransferFunctionPreset> presets = {Preset(0.0f, 1.0f, Color(0, 0, 255)),
                                                         Preset(0.333333f, 0.5f, Color(12, 34, 56)),
                                                         Preset(1.0f, 0.0f, Color(255, 0, 0))};
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* parent = document.NewElement("P");
    document.InsertEndChild(parent);
    for (const auto& preset : presets)
        ASSERT_TRUE(TransferFunction::WritePreset(preset, document, parent));
    std::vector<TransferFunctionPreset> read;
    const tinyxml2::XMLElement* cursor = nullptr;
    TransferFunctionPreset preset;
    while (TransferFunction::ReadPreset(preset, parent, cursor))
        read.push_back(preset);
    // Exact equality works because the values chosen survive being written with six decimals, and
    // the colours are opaque, as the alpha byte of a colour is not read back.
    EXPECT_EQ(read, presets);
}

TEST(TransferFunctionPresetIdentity, AnIdentityFollowsItsPresetThroughSortsAddsAndRemovals) {
    TransferFunction tf;
    const PresetId a = tf.AddPreset(Preset(0.2f, 0.2f, Color(255, 0, 0)));
    const PresetId b = tf.AddPreset(Preset(0.5f, 0.5f, Color(0, 255, 0)));
    // Zero is never handed out for a preset, because PickPresetId returns it to say that nothing
    // was hit.
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    // A dragged past B: the next read sorts A after B, and A is still A.
    ASSERT_TRUE(tf.MovePresetById(a, 0.9f, 0.8f));
    // The move set alpha 0.9 and location 0.8, so A now sorts behind B at 0.5. The identities must
    // come back in the swapped order, attached to the same presets as before.
    const std::vector<IdentifiedPreset> sorted = tf.GetIdentifiedPresets();
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].id, b);
    EXPECT_EQ(sorted[1].id, a);
    EXPECT_EQ(tf.FindPresetById(a), Preset(0.8f, 0.9f, Color(255, 0, 0)));
    EXPECT_EQ(tf.FindPresetById(b), Preset(0.5f, 0.5f, Color(0, 255, 0)));
    // Adds that reallocate the list and removals before it keep the identity.
    for (int i = 0; i < 100; ++i) tf.AddPreset(Preset(0.01f * float(i), 0.0f));
    ASSERT_TRUE(tf.RemovePresetById(b));
    ASSERT_TRUE(tf.SetPresetColorById(a, Color(1, 2, 3)));
    EXPECT_EQ(tf.FindPresetById(a), Preset(0.8f, 0.9f, Color(1, 2, 3)));
    // One of the added presets also lies near location 0.8, but its alpha is 0, far outside the
    // tolerance around 0.9, so only A can be hit.
    EXPECT_EQ(tf.PickPresetId(0.8f, 0.9f, 0.001f, 0.001f), a);
}

TEST(TransferFunctionPresetIdentity, AVanishedIdentityReadsAsTheDefaultPointAndChangesNothing) {
    TransferFunction tf;
    const PresetId a = tf.AddPreset(Preset(0.3f, 0.3f));
    tf.SetDefaultPresets(0.1f);  // a whole new list: new identities
    // Three kinds of unknown identity are tried: one whose preset was replaced, the reserved zero,
    // and a number this list has not given out.
    for (const PresetId gone : {a, PresetId(0), PresetId(12345)}) {
        SCOPED_TRACE(gone);
        // A miss reads as location -1, alpha 0 and white, the same values as the placeholder that
        // FindPreset points to.
        EXPECT_EQ(tf.FindPresetById(gone), Preset(-1.0f, 0.0f));
        EXPECT_FALSE(tf.MovePresetById(gone, 0.5f, 0.5f));
        EXPECT_FALSE(tf.SetPresetColorById(gone, Color(0, 0, 0)));
        EXPECT_FALSE(tf.RemovePresetById(gone));
    }
    // The five default points are still there, so none of the refused removals took one away.
    EXPECT_EQ(tf.GetPresets().size(), 5u);
    for (const IdentifiedPreset& p : tf.GetIdentifiedPresets()) EXPECT_NE(p.id, 0u);
    // The nearest default location to 0.6 is 0.5, ten times the tolerance away, so the pick
    // reports zero.
    EXPECT_EQ(tf.PickPresetId(0.6f, 0.6f, 0.01f, 0.01f), 0u);
}
