// The keystream: each byte steps the generator once, the shifts run 0, 1,
// 2, scrambling twice with the same seed restores a text, and the bytes
// agree with an independent Python version.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "server/wire/KeyStream.h"
#include "support/PythonTool.h"

namespace {

// One step of the generator in 64-bit arithmetic, wrapped by hand.
std::int32_t NextState(std::int32_t state) {
    // The multiplication is done in 64 bits, where it can't overflow, and the cast to unsigned
    // keeps the low 32 bits, read again as a signed number. State 777 gives 13059039, which fits
    // and stays as it is.
    const std::int64_t product = std::int64_t(std::int32_t(std::uint32_t(std::int64_t(state) * 16807)));
    // A product of exactly -2^31 counts as 0, so the step from there ends at 5.
    const std::int64_t rest = product == INT32_MIN ? 0 : product;
    // Adding in 64 bits lets a product close to INT32_MAX wrap to a negative state without signed
    // overflow.
    return std::int32_t(std::uint32_t(rest + 5));
}

String Hex(const String& bytes) {
    static const char digits[] = "0123456789abcdef";
    String text;
    for (const char c : bytes) {
        // The cast comes first because char may be signed: a byte such as 0xE4 would otherwise
        // shift to a negative index.
        text += digits[std::uint8_t(c) >> 4];
        text += digits[std::uint8_t(c) & 15];
    }
    return text;
}

TEST(KeyStream, AFreshGeneratorHasTheDefaultState) {
    KeyStream keys;
    EXPECT_EQ(keys.State(), 0x6C3E9A1F);
    EXPECT_EQ(keys.Counter(), 0);
}

TEST(KeyStream, StateZeroStepsToFive) {
    KeyStream keys;
    keys.Seed(0);
    std::uint8_t byte = 0;
    // Over a zero byte the result is the key byte itself, here state 5 with shift 0.
    keys.Apply(&byte, 1);
    EXPECT_EQ(keys.State(), 5);
    EXPECT_EQ(byte, 5);
}

TEST(KeyStream, AProductOfExactlyMinusTwoToThe31StepsToFive) {
    // 16807 is odd, so only -2^31 itself multiplies to -2^31.
    KeyStream keys;
    keys.Seed(INT32_MIN);
    std::uint8_t byte = 0;
    keys.Apply(&byte, 1);
    EXPECT_EQ(keys.State(), 5);
}

TEST(KeyStream, NegativeStatesStayNegativeAndShiftArithmetically) {
    KeyStream keys;
    const std::int32_t seed = -123456789;
    keys.Seed(seed);
    std::uint8_t bytes[6] = {};
    keys.Apply(bytes, 6);
    std::int32_t state = seed;
    for (int i = 0; i < 6; ++i) {
        state = NextState(state);
        // Six bytes run through the shifts twice, so byte 3 shows that the shift returns to 0
        // after 2.
        EXPECT_EQ(bytes[i], std::uint8_t(state >> (i % 3))) << "byte " << i;
    }
    EXPECT_EQ(keys.State(), state);
}

TEST(KeyStream, TheShiftsRunZeroOneTwo) {
    KeyStream keys;
    keys.Seed(777);
    std::uint8_t bytes[3] = {};
    keys.Apply(bytes, 3);
    std::int32_t state = 777;
    for (int shift = 0; shift < 3; ++shift) {
        state = NextState(state);
        EXPECT_EQ(bytes[shift], std::uint8_t(state >> shift)) << "shift " << shift;
    }
    EXPECT_EQ(keys.Counter(), 3);
}

TEST(KeyStream, ApplyingNothingChangesNothing) {
    KeyStream keys;
    keys.Seed(99);
    std::uint8_t byte = 0x42;
    // One byte goes first, so that the state has moved on from the seed and a zero-length call
    // that reset it would show.
    keys.Apply(&byte, 1);
    const std::int32_t state = keys.State(), counter = keys.Counter();
    keys.Apply(&byte, 0);
    EXPECT_EQ(keys.State(), state);
    EXPECT_EQ(keys.Counter(), counter);
}

TEST(KeyStream, ASecondGeneratorOfTheSameSeedRestoresTheText) {
    // The explicit length of 27 keeps the NUL and the "tail" behind it; without it the text would
    // end after 22 characters.
    const String text(std::string("Reporting for Duty: A1\0tail", 27));
    KeyStream sender, receiver;
    sender.Seed(2024);
    receiver.Seed(2024);
    const String scrambled = sender.ScrambleText(text);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(receiver.ScrambleText(scrambled), text);

    // Both sides must key the same number of bytes. This generator is one step on, which puts its
    // state and its shift out of line with the sender's.
    KeyStream ahead;
    ahead.Seed(2024);
    std::uint8_t extra = 0;
    ahead.Apply(&extra, 1);
    EXPECT_NE(ahead.ScrambleText(scrambled), text) << "one extra keyed byte must break the text";
}

TEST(KeyStream, AgreesWithAnIndependentVersion) {
    const String text = "Fall in: 127.0.0.1";
    KeyStream keys;
    keys.Seed(12345);
    const testsupport::ToolRun run = testsupport::RunPythonTool("keystream.py", "12345", text);
    // Stops here when the tool failed, as its output would then mean nothing.
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(Hex(keys.ScrambleText(text)), run.output);
    // A long text carries the generator through many states, negative ones too.
    const String longer(5000, 'x');
    KeyStream again;
    again.Seed(-98765);
    const testsupport::ToolRun longRun = testsupport::RunPythonTool("keystream.py", "-98765", longer);
    ASSERT_EQ(longRun.exitCode, 0);
    EXPECT_EQ(Hex(again.ScrambleText(longer)), longRun.output);
}

}  // namespace
