// The scene controller's body area: made by the scene model's maker on a
// load, left when another number is chosen, kept when the same one is.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gui/forms/MessageBoxForm.h"
#include "support/LogCapture.h"
#include "volume/elements/Element.h"

namespace {

// The arguments of one call to the maker, compared as a whole, so a swapped or altered one shows.
struct Load {
    std::int32_t number, globalRiskUid, orientation;
    bool operator==(const Load&) const = default;
};

// Body areas stand in as tokens: the controller only holds and hands them
// out, so a pointer that owns a token serves.
class DataSynkBodyArea : public ::testing::Test {
protected:
    void SetUp() override {
        DataSynk::SetBodyAreaMaker([this](std::int32_t number, std::int32_t uid, std::int32_t orientation) {
            loads.push_back({number, uid, orientation});
            const auto token = std::make_shared<int>(number);
            tokens.push_back(token);
            // Shares the token's ownership but points at its address as if it were a BodyArea. The
            // token lives as long as such a pointer does. It may be compared or tested for null
            // but never dereferenced, since only an int lies behind it.
            return std::shared_ptr<BodyArea>(token, reinterpret_cast<BodyArea*>(token.get()));
        });
    }
    // The maker captures this fixture, so it must be taken out before the fixture goes.
    void TearDown() override { DataSynk::SetBodyAreaMaker({}); }

    std::vector<Load> loads;
    // Weak, so that keeping the record does not keep a token alive: one expires when the last body
    // area pointer to it is let go.
    std::vector<std::weak_ptr<int>> tokens;
};

}  // namespace

TEST_F(DataSynkBodyArea, IsAZeroSizedControlWithoutABodyAreaUntilALoad) {
    DataSynk synk;
    EXPECT_EQ(synk.name, "DataSynk");
    EXPECT_EQ(synk.GetWidth(), 0);
    EXPECT_EQ(synk.GetHeight(), 0);
    EXPECT_FALSE(synk.GetBodyArea());
    EXPECT_EQ(synk.GetBodyAreaNumber(), 0);
    synk.LoadBodyArea(3, 1234, 2);
    EXPECT_TRUE(synk.GetBodyArea());
    EXPECT_EQ(synk.GetBodyAreaNumber(), 3);
    EXPECT_EQ(loads, std::vector<Load>{(Load{3, 1234, 2})});
}

TEST_F(DataSynkBodyArea, ChangingToTheCurrentNumberDoesNothing) {
    DataSynk synk;
    synk.LoadBodyArea(2, 0, 0);
    // Holding the pointer keeps the token alive, so an equal address below means the same body
    // area and not a new one in its place.
    const auto first = synk.GetBodyArea();
    synk.ChangeBodyArea(2);
    EXPECT_EQ(synk.GetBodyArea(), first);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(DataSynkBodyArea, ChangingLeavesTheCurrentBodyAreaAndLoadsTheNewOne) {
    DataSynk synk;
    synk.LoadBodyArea(2, 0, 0);
    synk.ChangeBodyArea(5);
    // Works because this test keeps no pointer from GetBodyArea; one held here would keep the
    // token from expiring.
    EXPECT_TRUE(tokens[0].expired()) << "the old body area is released";
    EXPECT_EQ(synk.GetBodyAreaNumber(), 5);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].number, 5);
    EXPECT_TRUE(synk.GetBodyArea());
}

TEST_F(DataSynkBodyArea, ChangingToZeroLeavesWithoutLoading) {
    DataSynk synk;
    synk.LoadBodyArea(4, 0, 0);
    // Zero is the number of a controller without a body area: the old one is released and the
    // maker is not called a second time.
    synk.ChangeBodyArea(0);
    EXPECT_FALSE(synk.GetBodyArea());
    EXPECT_EQ(synk.GetBodyAreaNumber(), 0);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_TRUE(tokens[0].expired());
}

TEST(DataSynkWithoutModel, ALoadWithoutAMakerLeavesNoBodyArea) {
    DataSynk synk;
    synk.LoadBodyArea(1, 0, 0);
    EXPECT_FALSE(synk.GetBodyArea());
    // The number is taken over even though nothing was made, so it alone does not tell that a body
    // area exists.
    EXPECT_EQ(synk.GetBodyAreaNumber(), 1);
}

TEST(DataSynkElementVolume, TellsTheWorkingMeshsVolumeInCubicCentimetres) {
    const auto box = std::make_shared<MessageBoxForm>();
    TheMessageBoxForm = box;
    // The spaces around the name are there to be dropped: the message below has 'Liver' without
    // them.
    Element* element = Element::CreateCustom(" Liver ");
    // 20 x 10 x 5 mm: 1 cm^3.
    Element::AttachObject(element,
                          std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {20, 10, 5}), false),
                          Element::KindReference);
    DataSynk::ShowElementVolume(element);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetTitle(), "Volume Calculations");
    EXPECT_EQ(box->GetMessage(), "The volume of 'Liver' is 1.000000 cubic centimeters (cm^3).");

    // Nothing is attached to this one: the volume counts as 0 and the message is still shown, in
    // the same box.
    Element* empty = Element::CreateCustom("Nothing");
    DataSynk::ShowElementVolume(empty);
    EXPECT_EQ(box->GetMessage(), "The volume of 'Nothing' is 0.000000 cubic centimeters (cm^3).");
    // Cleared by hand, since there is no fixture to do it and the next test counts on having no
    // box.
    TheMessageBoxForm = nullptr;
}

TEST(DataSynkElementVolume, WithoutAMessageBoxTheLogKeepsIt) {
    testsupport::LogCapture log;
    // With no box set, title and message go to the log as one line, joined by a colon and a space.
    DataSynk::ShowElementVolume(Element::CreateCustom("Spleen"));
    EXPECT_TRUE(log.HasMessage("Volume Calculations: The volume of 'Spleen' is 0.000000 cubic centimeters (cm^3)."));
    // No expectation follows: a null element just has to be passed over without a crash.
    DataSynk::ShowElementVolume(nullptr);
}
