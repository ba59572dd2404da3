#pragma once
// Character filters of the text boxes.

// Whether the character is a decimal digit or the minus sign: what the
// number boxes of the capture and overlay forms accept.
bool IsDigitOrMinus(int character);
