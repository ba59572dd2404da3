#pragma once
// The folder the program saves into: made at start-up below the working
// directory (in a remote session, read from "save_to.cfg"), and the first
// folder of every save and load dialog. Read from any thread.
#include "foundation/text/String.h"

String GetSaveDirectory();
void SetSaveDirectory(String directory);
