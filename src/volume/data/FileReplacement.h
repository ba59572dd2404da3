#pragma once
// The file replacement moved to foundation/files, so that elements, below
// the volume data, write their documents through it too; code that includes
// it from here still finds it.
#include "foundation/files/FileReplacement.h"
