/*
 * Defines the process-wide live settings, which start from the record's member defaults.
 */
#include "gl/view/LiveDrawSettings.h"

LiveDrawSettings CurrentSettings;
