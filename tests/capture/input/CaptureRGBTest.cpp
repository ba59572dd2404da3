// The capture card and the maker the document's probe uses: this machine's
// card fails its start as a card without its library does, and a maker set
// by a test replaces the card until it is cleared.
#include <gtest/gtest.h>

#include <memory>

#include "capture/input/CaptureBase.h"
#include "capture/input/CaptureRGB.h"
#include "support/LogCapture.h"

namespace {

TEST(CaptureRGB, StartFailsAsWithoutTheCardsLibraryAndMarksACaptureCard) {
    testsupport::LogCapture log;
    CaptureRGB card;
    EXPECT_EQ(card.GetKind(), 0);
    EXPECT_FALSE(card.StartCapture());
    EXPECT_TRUE(log.HasMessage("Unable to dynamically load RGB DLL"));
    EXPECT_EQ(card.GetKind(), CaptureBase::KindCaptureCard);
    EXPECT_FALSE(card.HasSignal());
}

class OtherCapture : public CaptureBase {
public:
    bool StartCapture() override { return true; }
};

TEST(CaptureDeviceMaker, MakesTheCardUnlessATestSetsAKindOfItsOwn) {
    EXPECT_TRUE(std::dynamic_pointer_cast<CaptureRGB>(MakeCaptureDevice()));
    SetCaptureDeviceMaker([] { return std::make_shared<OtherCapture>(); });
    EXPECT_TRUE(std::dynamic_pointer_cast<OtherCapture>(MakeCaptureDevice()));
    SetCaptureDeviceMaker({});
    EXPECT_TRUE(std::dynamic_pointer_cast<CaptureRGB>(MakeCaptureDevice()));
}

}  // namespace
