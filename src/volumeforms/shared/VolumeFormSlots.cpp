#include "volumeforms/shared/VolumeFormSlots.h"

SharedSlot<WindowHistogram> TheWindowHistogram;
