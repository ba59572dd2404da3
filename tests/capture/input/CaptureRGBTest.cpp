// The capture card's start against the stand-in card library: loading the
// library, choosing the input, opening it in order, the capture size and
// stopping, each with the log lines the program writes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

#include "capture/input/CaptureBase.h"
#include "capture/input/CaptureRGB.h"
#include "capture/input/CardLibrary.h"
#include "capture/input/RgbxLibrary.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"

namespace {

class CaptureRGBStart : public ::testing::Test {
protected:
    void SetUp() override {
        static_cast<void>(testsupport::TestWindow());
        cardtest::Script("");
    }

    // As a fixture member this is built before SetUp and destroyed after the test body, so it
    // outlives the cards that tests hold as locals.
    cardtest::CardScope scope_;
};

TEST_F(CaptureRGBStart, WithoutTheLibraryTheStartFailsAndStillMarksACaptureCard) {
    // Declared before the card, so the unusable path is in force when StartCapture looks for the
    // library and until the card is gone.
    cardtest::CardScope missing("/nonexistent/librgbx.so");
    testsupport::LogCapture log;
    CaptureRGB card;
    // Read before the start as well, to show that StartCapture sets the kind and does so even when
    // it returns false.
    EXPECT_EQ(card.GetKind(), 0);
    EXPECT_FALSE(card.StartCapture());
    EXPECT_TRUE(log.HasMessage("Unable to dynamically load RGB DLL"));
    EXPECT_EQ(card.GetKind(), CaptureBase::KindCaptureCard);
    EXPECT_FALSE(card.HasSignal());
}

TEST_F(CaptureRGBStart, WithoutTheVariableTheLoaderLooksInTheWorkingDirectory) {
    // With the variable set, the path could come from the environment and the working directory
    // would not be exercised.
    unsetenv("VELKORA_CAPTURE_LIBRARY");
    const String path = rgbx::LibraryPath();
    EXPECT_EQ(std::filesystem::path(path.c_str()), std::filesystem::current_path() / "librgbx.so");
    EXPECT_TRUE(std::filesystem::path(path.c_str()).is_absolute());
}

TEST_F(CaptureRGBStart, AMissingEntryFailsTheLoadAndClosesTheModule) {
    // A copy of its own, so that whether it is still loaded says whether the
    // loader closed it: the build's library stays loaded for other tests.
    const std::filesystem::path copy =
        std::filesystem::current_path() / ("hidden-entry-" + std::to_string(getpid()) + "-librgbx.so");
    // The process id in the name keeps test processes running side by side from sharing a copy;
    // overwriting covers a leftover file from a run that ended before the remove below.
    std::filesystem::copy_file(cardtest::LibraryPath(), copy, std::filesystem::copy_options::overwrite_existing);
    cardtest::CardScope scope(copy.string());
    int asked = 0;
    // Counts every lookup and hides a single name. All others go to the real dlsym, so the missing
    // entry is the only reason the load can fail here.
    rgbx::SetResolver([&asked](void* module, const char* name) -> void* {
        ++asked;
        if (std::strcmp(name, "RGBInputIsSVideoSupported") == 0) return nullptr;
        return dlsym(module, name);
    });
    testsupport::LogCapture log;
    {
        // The inner block destroys the card before the module is looked for, so no live card can
        // be what keeps it loaded.
        CaptureRGB card;
        EXPECT_FALSE(card.StartCapture());
    }
    // The hidden entry is the last one looked up, so the resolver has been asked for every name by
    // the time the load fails.
    EXPECT_EQ(asked, rgbx::EntryCount);
    EXPECT_TRUE(log.HasMessage("Unable to dynamically load RGB DLL"));
    // RTLD_NOLOAD loads nothing and returns a handle only for a module that is already resident,
    // so null means it was closed. The file is removed afterwards, so that its absence cannot be
    // the cause of the null.
    EXPECT_EQ(dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module was left loaded";
    std::filesystem::remove(copy);
}

TEST_F(CaptureRGBStart, TheLoadersLookupOrderEndsWithTheSVideoQuestion) {
    EXPECT_STREQ(rgbx::EntryName(rgbx::Entry::RGBLoad), "RGBLoad");
    // The missing-entry test relies on this name being last: its lookup count equals EntryCount
    // only for that reason.
    EXPECT_STREQ(rgbx::EntryName(rgbx::Entry(rgbx::EntryCount - 1)), "RGBInputIsSVideoSupported");
}

TEST_F(CaptureRGBStart, AFailingLibraryLoadIsLogged) {
    // The module and its entries load here, and only the RGBLoad call returns 7. That has its own
    // log line, different from the one for a module that cannot be loaded.
    cardtest::Script("fail RGBLoad 7");
    testsupport::LogCapture log;
    CaptureRGB card;
    EXPECT_FALSE(card.StartCapture());
    EXPECT_TRUE(log.HasMessage("Unable to load RGB DLL"));
    EXPECT_TRUE(cardtest::CallsOf("RGBOpenInput").empty());
}

struct InputCase {
    const char* name;
    const char* script;
    // The input expected to be opened; it is 0 as well when no input has a picture or the inputs
    // cannot be counted.
    std::uint32_t input;
    const char* line;  // expected log line, or null
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the struct's bytes.
void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class CaptureRGBInputs : public CaptureRGBStart, public ::testing::WithParamInterface<InputCase> {};

TEST_P(CaptureRGBInputs, TheLastInputWithAPictureIsOpened) {
    const InputCase& c = GetParam();
    ASSERT_EQ(cardtest::Script(c.script), 0u);
    testsupport::LogCapture log;
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    EXPECT_EQ(card.input.load(), c.input);
    // Comparing the whole list also proves that no other input was opened on the way.
    EXPECT_EQ(cardtest::CallsOf("RGBOpenInput"), std::vector<std::string>{"RGBOpenInput " + std::to_string(c.input)});
    if (c.line) {
        EXPECT_TRUE(log.HasMessage(c.line)) << c.line;
    }
}

// Types 3, 0, 5 on inputs 0, 1, 2 select 2, while 3, 6, 0 select 0, so type 6 counts as no picture
// just as 0 does. When the second question fails, the search ends with input 0 kept, although
// input 2 reports type 4. Without a usable count the start still succeeds and opens input 0.
INSTANTIATE_TEST_SUITE_P(
    SignalTypes, CaptureRGBInputs,
    ::testing::Values(InputCase{"LastOfTwoWithAPicture", "inputs 3\nsignal 0 3\nsignal 1 0\nsignal 2 5", 2, nullptr},
                      InputCase{"OnlyTheFirstHasAPicture", "inputs 3\nsignal 0 3\nsignal 1 6\nsignal 2 0", 0, nullptr},
                      InputCase{"OnlyTheMiddleHasAPicture", "inputs 3\nsignal 0 0\nsignal 1 3\nsignal 2 0", 1, nullptr},
                      InputCase{"TheSecondQuestionFails",
                                "inputs 3\nsignal 0 3\nsignal 2 4\nfail RGBGetInputSignalType 9 2", 0,
                                "Unable to get Input Signal Types: 3 iteration 1"},
                      InputCase{"NoInputs", "inputs 0", 0, "Capture RGB, No Valid Inputs"},
                      InputCase{"CountingFails", "inputs 2\nsignal 1 3\nfail RGBGetNumberOfInputs 4", 0,
                                "Capture RGB, No Valid Inputs"}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST_F(CaptureRGBStart, OpeningCallsTheLibraryInOrderAndStartsLast) {
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    std::vector<std::string> names;
    // Keeps the text before the first space, which drops the arguments; those that matter are
    // compared separately below.
    for (const std::string& line : cardtest::CallLog()) names.push_back(line.substr(0, line.find(' ')));
    // The order carries rules: the pixel format is read back right after it is set, the size
    // limits are read before the capture runs, and the three callbacks are registered before
    // RGBStartCapture can cause any of them.
    const std::vector<std::string> expected = {
        "RGBLoad", "RGBGetNumberOfInputs", "RGBGetInputSignalType", "RGBOpenInput", "RGBSetFrameDropping",
        "RGBSetFrameCapturedFn", "RGBSetNoSignalFn", "RGBSetInvalidSignalFn", "RGBSetPixelFormat",
        "RGBGetPixelFormat", "RGBSetDownScaling", "RGBEnableCropping", "RGBGetCaptureWidthMaximum",
        "RGBGetCaptureWidthMinimum", "RGBGetCaptureWidth", "RGBGetCaptureHeightMaximum",
        "RGBGetCaptureHeightMinimum", "RGBGetCaptureHeight", "RGBGetFrameRate", "RGBGetCaptureState",
        "RGBStartCapture"};
    // Guards the iterator range below, which would run past the end of a shorter log. Calls made
    // after the start are allowed and not compared.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + long(expected.size())), expected);
    EXPECT_EQ(cardtest::CallsOf("RGBSetPixelFormat"), std::vector<std::string>{"RGBSetPixelFormat 4096 5"});
    EXPECT_EQ(cardtest::CallsOf("RGBSetFrameDropping"), std::vector<std::string>{"RGBSetFrameDropping 4096 0"});
    EXPECT_EQ(cardtest::CallsOf("RGBSetFrameCapturedFn"), std::vector<std::string>{"RGBSetFrameCapturedFn 4096 0"});
    EXPECT_TRUE(card.IsInputOpen());
    EXPECT_EQ(cardtest::Counter("capturing"), 1u);
}

TEST_F(CaptureRGBStart, AFailingOpeningStepIsTheReopensResult) {
    // The second pixel format call fails: the start passes, the reopening not.
    cardtest::Script("fail RGBSetPixelFormat 77 2");
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    // Reopen passes the library's code on unchanged, where StartCapture only reports false.
    EXPECT_EQ(card.Reopen(), 77u);
    // The one read-back belongs to the successful start; a second would mean that the reopening
    // ignored the failed set.
    EXPECT_TRUE(cardtest::CallsOf("RGBGetPixelFormat").size() == 1) << "the opening went on after the failure";
}

TEST_F(CaptureRGBStart, AFailingOpeningFailsTheStartWithItsLine) {
    // Without a number after the code every call fails, unlike the "77 2" above, which spares the
    // first call.
    cardtest::Script("fail RGBSetPixelFormat 77");
    testsupport::LogCapture log;
    CaptureRGB card;
    EXPECT_FALSE(card.StartCapture());
    EXPECT_TRUE(log.HasMessage("Start Capture failed, after proper initialization"));
}

TEST_F(CaptureRGBStart, APixelFormatReadBackOtherThan24BitFailsTheStart) {
    // Setting the format succeeds, but the library then answers with 4, so only the comparison
    // after the read-back can stop the opening.
    cardtest::ReadBackFormat(4);
    testsupport::LogCapture log;
    CaptureRGB card;
    EXPECT_FALSE(card.StartCapture());
    EXPECT_TRUE(log.HasMessage("Start Capture failed, after proper initialization"));
    EXPECT_TRUE(cardtest::CallsOf("RGBSetDownScaling").empty());
    EXPECT_TRUE(cardtest::CallsOf("RGBStartCapture").empty());
}

TEST_F(CaptureRGBStart, DestroyingAFailedStartClosesAndFreesWhatWasReached) {
    cardtest::ReadBackFormat(4);
    {
        CaptureRGB card;
        EXPECT_FALSE(card.StartCapture());
    }
    // The format check fails after RGBOpenInput succeeded, so the destructor has both an input to
    // close and a library to free, each exactly once.
    EXPECT_EQ(cardtest::CallsOf("RGBCloseInput").size(), 1u);
    EXPECT_EQ(cardtest::Counter("frees"), 1u);
}

struct SizeCase {
    const char* name;
    std::uint32_t width, height;
    std::uint32_t expectedWidth, expectedHeight;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class CaptureRGBSize : public CaptureRGBStart, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CaptureRGBSize, TheCaptureSizeIsClampedToTheCardsLimits) {
    const SizeCase& c = GetParam();
    // Starts at 800 x 600 inside the limits, so a value that was never applied shows up as 800 or
    // 600.
    cardtest::Script("limits 640 1920 480 1080\nsize 800 600\nreject-width 1000");
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    card.SetCaptureSize(c.width, c.height);
    EXPECT_EQ(card.captureWidth.load(), c.expectedWidth);
    EXPECT_EQ(card.captureHeight.load(), c.expectedHeight);
    // The card's fields and the library's own size must agree; a clamped value kept only on one
    // side would fail here.
    EXPECT_EQ(cardtest::Counter("width"), c.expectedWidth);
    EXPECT_EQ(cardtest::Counter("height"), c.expectedHeight);
    EXPECT_TRUE(card.IsInputOpen());
}

// 5000 x 5000 becomes 1920 x 1080 and 100 x 100 becomes 640 x 480. The width 1000 lies within 640
// to 1920, so clamping lets it through and the refusal comes from the library.
INSTANTIATE_TEST_SUITE_P(Limits, CaptureRGBSize,
                         ::testing::Values(SizeCase{"BelowTheMinimum", 100, 100, 640, 480},
                                           SizeCase{"AtTheMinimum", 640, 480, 640, 480},
                                           SizeCase{"AboveTheMaximum", 5000, 5000, 1920, 1080},
                                           SizeCase{"InRange", 1024, 768, 1024, 768},
                                           // The card refuses 1000: the width stays, the height applies.
                                           SizeCase{"RefusedWidth", 1000, 700, 800, 700}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Contrast with the refused width above, which leaves the input open: any other error from the
// width call closes it.
TEST_F(CaptureRGBStart, AFailingSizeChangeStopsTheCapture) {
    // Every width set fails; the start sets none without a settings file.
    cardtest::Script("fail RGBSetCaptureWidth 12");
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    ASSERT_TRUE(card.IsInputOpen());
    const std::size_t heightsBefore = cardtest::CallsOf("RGBSetCaptureHeight").size();
    card.SetCaptureSize(1024, 768);
    EXPECT_FALSE(card.IsInputOpen());
    EXPECT_EQ(cardtest::CallsOf("RGBCloseInput").size(), 1u);
    EXPECT_EQ(cardtest::CallsOf("RGBSetCaptureHeight").size(), heightsBefore) << "the height was set after the failure";
    // Reopening succeeds although width sets still fail, so it does not depend on setting one.
    EXPECT_EQ(card.Reopen(), 0u);
    EXPECT_TRUE(card.IsInputOpen());
}

TEST_F(CaptureRGBStart, StopFailuresAreLoggedWithUnsignedCodesAndTheStopGoesOn) {
    // Two codes lie above 2147483647: printed as signed 32-bit numbers they would read -1 and
    // -1294967296.
    cardtest::Script("fail RGBUseOutputBuffers 4294967295\nfail RGBStopCapture 3000000000\nfail RGBCloseInput 5");
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    // Capturing begins after the start, so the lines checked below come from the stop alone.
    testsupport::LogCapture log;
    // All three steps run despite the earlier failures, and the result is the code of the last
    // one, RGBCloseInput.
    EXPECT_EQ(card.StopCapture(), 5u);
    EXPECT_TRUE(log.HasMessage("RGB StopCapture Error 1 : 4294967295"));
    EXPECT_TRUE(log.HasMessage("RGB StopCapture Error 2 : 3000000000"));
    EXPECT_TRUE(log.HasMessage("RGB StopCapture Error 3: 5"));
    EXPECT_FALSE(card.IsInputOpen());
    // The script would still make RGBCloseInput return 5, so 0 shows that the library is not asked
    // to close again.
    EXPECT_EQ(card.StopCapture(), 0u) << "a second stop has no input to close";
}

}  // namespace

namespace {

class CaptureRGBOpeningFault : public CaptureRGBStart, public ::testing::WithParamInterface<const char*> {};

// Each step of opening the input, failing once: the start fails with its
// line, and destroying the card leaves the library with no input open, no
// capture running and freed.
TEST_P(CaptureRGBOpeningFault, FailsTheStartWithItsLineAndLeavesACleanLibrary) {
    const std::string entry = GetParam();
    // The trailing 1 limits the failure to the first call, which leaves the second card below a
    // working library.
    ASSERT_EQ(cardtest::Script("fail " + entry + " 0x40000001 1"), 0u);
    testsupport::LogCapture log;
    {
        CaptureRGB card;
        EXPECT_FALSE(card.StartCapture());
        EXPECT_TRUE(log.HasMessage("Start Capture failed, after proper initialization"));
        EXPECT_FALSE(card.HasSignal());
    }
    EXPECT_EQ(cardtest::Counter("capturing"), 0u);
    // Checked before the second card exists, so the single free belongs to the failed one.
    EXPECT_EQ(cardtest::Counter("frees"), 1u);
    // An input the failure left open was closed: a new card opens it again.
    CaptureRGB again;
    EXPECT_TRUE(again.StartCapture());
    EXPECT_TRUE(again.IsInputOpen());
}

// These are the opening calls whose failure must fail the start; the size, frame rate and state
// queries from the order test are not among them.
INSTANTIATE_TEST_SUITE_P(Steps, CaptureRGBOpeningFault,
                         ::testing::Values("RGBOpenInput", "RGBSetFrameDropping", "RGBSetFrameCapturedFn",
                                           "RGBSetNoSignalFn", "RGBSetInvalidSignalFn", "RGBSetPixelFormat",
                                           "RGBGetPixelFormat", "RGBSetDownScaling", "RGBEnableCropping",
                                           "RGBStartCapture"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(CaptureRGBStart, AHandBackTheLibraryRefusesIsIgnoredAndFramesGoOn) {
    ASSERT_EQ(cardtest::Script("size 64 64\nrate 120\nfail RGBChainOutputBuffer 7 1"), 0u);
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    // Ten frames are more than the ring's three buffers can hold, so later buffers must still be
    // handed back after the first refusal.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return card.GetGrabbed() >= 10; }));
    EXPECT_TRUE(card.IsInputOpen());
}

}  // namespace
