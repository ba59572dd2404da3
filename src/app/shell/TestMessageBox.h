#pragma once
// Test-only: the end-to-end tests start the real program and answer a
// message box through the window as a user does, and need a box with a
// message of their choosing. With the environment variable
// "VELKORA_TEST_MESSAGE_BOX" set and not empty, start-up shows the program's
// message box with its text and an OK button; the answer is logged as
// "Test Message Answered: " and the code. Without the variable nothing
// happens.
constexpr char kTestMessageBoxVariable[] = "VELKORA_TEST_MESSAGE_BOX";

void ShowTestMessageBox();
