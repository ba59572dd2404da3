#pragma once
// The steps every filter run shares: the input lookup, the component check's
// messages, the ITK result, the placement copy, a result name the texture
// registry accepts, adding to the main set, and the boundary that turns a
// refused setting into a message.
//
// Threads: inside a filter run (FilterTask.h), on the main thread with the
// render context current or on the run's own thread. Adding a result and
// showing a message go to the main thread (OnFilterMainThread).
#include <memory>

#include "filters/registry/FilterInterface.h"
#include "volume/data/BasicVolumeTexture.h"

class VolumeTexture;

namespace FilterMessages {
constexpr const char* DimensionCaption = "Volume Dimensionality Error";
constexpr const char* MoreThanOneComponent = "Unable to filter images of more than one component.";
constexpr const char* TwoComponents = "Unable to filter images of two components.";
constexpr const char* CopyCaption = "Volume Copy Error";
constexpr const char* CannotCopy = "Unable to copy this image.";
constexpr const char* ErrorCaption = "Filter Error";
}  // namespace FilterMessages

// The scene controller's grid set; null without a scene or set. Its main
// set is CurrentVolumeTexture().
std::shared_ptr<VolumeTexture> FilterGridSet();

// The volume the parameter names: the first of that name in the main set
// or, with alsoGrid, then in the grid set. Null (the run ends quietly)
// without a main set, without a grid set when alsoGrid, or without a match.
BasicVolumeTexture::Pointer FindFilterInput(const ParameterMap& parameters, const String& parameterName,
                                            bool alsoGrid);

// The number of components of the volume's pixel format.
int FilterComponentCount(const BasicVolumeTexture& volume);

// The caption and message in the global message box, when it exists.
void ShowFilterMessage(const String& caption, const String& message);

// The input's physical size, local placement, transform and fixed matrix
// onto the result, which covers the same box in space.
void CopyPlacement(const BasicVolumeTexture& input, BasicVolumeTexture& result);

// name, or name + " (2)", " (3)" ... : the first whose data texture name is
// free and that no volume of either set carries. A second run with the same
// input and values would otherwise make a volume whose texture the registry
// refuses (no data).
String UniqueResultName(const String& name);

// Adds the result to the main set (shown, selected); its name was made
// unique (UniqueResultName) before its textures were. Nothing without a
// main set.
void AddFilterResult(const BasicVolumeTexture::Pointer& result);

// A new SeriesVolume from the ITK output (FromFloatImage with its own
// buffer rescaled in place when need be), named UniqueResultName(resultName), placed like the
// input and added. False, with nothing added, when the conversion fails.
bool AddItkResult(const BasicVolumeTexture& input, const String& resultName,
                  const BasicVolumeTexture::ItkImagePointer& image);

// The callback with a copy of the map. An ITK or standard exception (a
// refused setting raised from an update) is logged and shown as
// "Filter Error" with its description (WithoutObjectAddresses); whatever
// the filter added before stays, the run adds nothing more. A run given up
// (FilterTask::Abandon) shows nothing; FilterRunAbandonedError passes.
void RunFilterCallback(const FilterInterface& filter, const ParameterMap& parameters);

// The text with every "(0x" + hex digits + ")" taken out: the object
// addresses in ITK's messages.
String WithoutObjectAddresses(const String& text);

// The volume's data texture (level 0) read back into its voxels as floats
// of its components, the pixel type becoming GL_FLOAT: for volumes whose
// values live only on the card, so that later steps on the CPU (copies,
// ITK filters, masks, the octree) see them. False, with the voxels left as
// they are, without a data texture of the volume's size.
bool ReadBackVoxels(BasicVolumeTexture& volume, unsigned textureId);
