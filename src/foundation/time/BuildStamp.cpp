/*
 * Returns the moment this source file was compiled, which stays fixed until it is recompiled.
 */
#include "foundation/time/BuildStamp.h"

String BuildStamp() { return __DATE__ " " __TIME__; }
