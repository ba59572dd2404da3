#pragma once
// Character filters of the text boxes.

// Whether the character is a decimal digit or the minus sign: what the
// number boxes of the capture and overlay forms accept.
bool IsDigitOrMinus(int character);

// Whether the character may stand in a free description that later names
// things: every code from 32 up except the eight a file name cannot hold
// (" * / : < > ? |); control codes are refused. The backslash is accepted.
bool IsDescriptionChar(int character);
