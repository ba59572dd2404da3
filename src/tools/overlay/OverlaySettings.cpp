/*
 * Defines the shared overlay record, which starts without a picture.
 */
#include "tools/overlay/OverlaySettings.h"

#include "gl/textures/TextureHandle.h"

LiveRecord<OverlaySettings> TheOverlaySettings;
