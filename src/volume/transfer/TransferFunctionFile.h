#pragma once
// The transfer-function description file (".presets"): the presets of a
// volume with their locations written as data values, so that a file made on
// one scan applies to another of a different value range.
//
//   <TransferFunctionDescription>
//     <Presets>
//       <PresetPoint location="-24.500000" alpha="0.300000" color="FF8000FF"/>
//
// The volume's save rebuilds its tables first and its load rebuilds them
// afterwards; these functions only read and write the file.
#include <vector>

#include "foundation/text/String.h"

class TransferFunction;
struct TransferFunctionPreset;

// A volume's value mapping: voxel fractions 0 and 1 stand for the data
// values minimum and maximum. Computed in doubles.
float FractionToDataValue(double minimum, double maximum, float fraction);
float DataValueToFraction(double minimum, double maximum, float value);

// Writes the presets, in the order given, to path, replacing an earlier file
// whole or not at all. False when the file could not be written.
[[nodiscard]] bool SaveTransferFunctionFile(const String& path, const std::vector<TransferFunctionPreset>& presets,
                              double minimum, double maximum);

// Reads the presets of path into the transfer function. True when they were
// set; false, with the presets unchanged and the file left alone, when the
// path is empty, the file does not parse, lacks an element, holds a malformed
// preset, or the value range has no width (no location could be turned into
// a fraction). `reason`, when given, then says why, with the line where the
// file has one.
[[nodiscard]] bool LoadTransferFunctionFile(const String& path, TransferFunction& transferFunction, double minimum,
                                            double maximum, String* reason = nullptr);
