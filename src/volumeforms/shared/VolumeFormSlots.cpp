/*
 * The form classes stay forward declarations here; the slots need no more.
 */
#include "volumeforms/shared/VolumeFormSlots.h"

SharedSlot<WindowHistogram> TheWindowHistogram;
SharedSlot<WindowingForm> ActiveWindowingForm;
SharedSlot<LightingForm> ActiveLightingForm;
ControlSlot TheVolumeListForm;
ControlSlot ActiveKeyAlignForm;
