// Test main shared by every test program: system message boxes are answered
// automatically so that no run ever waits for a person.
#include <gtest/gtest.h>

#include "platform/MessageBox.h"

int main(int argc, char** argv) {
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Ok);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
