#pragma once
// The folder the program saves into, decided once when the document is made.
#include "foundation/text/String.h"

// Working directory + "\Viewer\Vumo\SaveFiles\"; start-up creates it.
String DefaultSaveFolder();

// In a remote session, the first line of "save_to.cfg" in the working
// directory with its environment names expanded, trimmed, ending in a
// backslash and made with its missing parents; the default folder outside
// a remote session, without the file, and whenever that line is empty,
// names an unset variable or cannot be made a folder.
String DecideSaveFolder();
