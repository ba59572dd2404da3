// The crash handler's text composition: numbers without the C library, and
// cutting instead of overflowing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/crash/BoundedText.h"

namespace {

using platform::BoundedText;

// Each test lays a BoundedText over a local array, chains appends and compares the terminated
// result. The capacity includes the terminating NUL, so n bytes hold at most n - 1 characters;
// input beyond that is dropped and WasCut turns true.
TEST(BoundedText, AppendsTextAndNumbers) {
    char buffer[128];
    BoundedText text(buffer, sizeof buffer);
    text.Append("Signal: ").AppendDecimal(11).Append(", ").AppendDecimal(-6).Append(", ").AppendDecimal(0);
    EXPECT_EQ(std::string(text.Text()), "Signal: 11, -6, 0");
    EXPECT_EQ(text.Size(), 17u);
    EXPECT_FALSE(text.WasCut());
}

// LLONG_MIN is the hard case: its magnitude is one more than LLONG_MAX, so negating it as a long
// long would overflow.
TEST(BoundedText, DecimalCoversTheWholeRange) {
    char buffer[64];
    BoundedText text(buffer, sizeof buffer);
    text.AppendDecimal(LLONG_MIN).Append(" ").AppendDecimal(LLONG_MAX);
    EXPECT_EQ(std::string(text.Text()), std::to_string(LLONG_MIN) + " " + std::to_string(LLONG_MAX));
}

TEST(BoundedText, HexIsZeroPaddedToTheRequestedDigits) {
    // The digit count is a minimum: 0xABC with 1 still shows three digits, while a request for 40
    // is held to 16.
    const struct {
        std::uintptr_t value;
        int digits;
        const char* expected;
    } cases[] = {
        {0, 16, "0x0000000000000000"},
        {0xdeadbeef, 16, "0x00000000deadbeef"},
        {0xABC, 1, "0xabc"},
        {0, 1, "0x0"},
        {UINTPTR_MAX, 16, "0xffffffffffffffff"},
        {0x1f, 40, "0x000000000000001f"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        BoundedText text(buffer, sizeof buffer);
        EXPECT_EQ(std::string(text.AppendHex(c.value, c.digits).Text()), c.expected) << c.expected;
    }
}

TEST(BoundedText, WhatDoesNotFitIsCutAndTheTextStaysTerminated) {
    char buffer[8];
    buffer[7] = 'x';
    // The eighth byte lies outside the stated capacity and serves as a guard.
    BoundedText text(buffer, 7);
    text.Append("abcd");
    // Seven bytes less "abcd" and the NUL leave two, so "ef" still fits below and "gh" does not.
    EXPECT_EQ(text.Room(), 2u);
    text.Append("efgh").AppendDecimal(12345);
    EXPECT_EQ(std::string(text.Text()), "abcdef");
    EXPECT_TRUE(text.WasCut());
    EXPECT_EQ(text.Room(), 0u);
    EXPECT_EQ(buffer[7], 'x') << "nothing written past the capacity";
}

TEST(BoundedText, ACapacityOfOneHoldsTheEmptyText) {
    char buffer[1] = {'x'};
    BoundedText text(buffer, 1);
    text.Append("a").AppendHex(1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_TRUE(text.WasCut());
}

}  // namespace
