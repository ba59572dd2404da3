#pragma once
// The date and time this program was built, "Feb  4 2020 10:57:03": every
// thread that opens a log of its own writes it as its first line.
#include "foundation/text/String.h"

String BuildStamp();
