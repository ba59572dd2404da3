#pragma once
// The statistics form's JSON document, which other programs read: the
// common dose axis, then per record its structure, its figures and its
// cumulative histogram sampled at every hundredth of the largest dose M.
// Every leaf is a string; the record count and the array share the member
// name "histograms", the count first, the array last.
//
// The samples lie at i * M / 100 for i = 0 ... 100, so every document has
// 101 of them, the last at M. Stepping a running dose by M / 100 instead
// would lose the last one whenever the repeated sum overshoots M.
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/String.h"

struct DoseVolumeHistogram;

namespace StatisticsExport {

constexpr int SampleSteps = 100;
// Subtracted from a structure's uid to give the document's "id".
constexpr long long IdOffset = 5000000;

// The chosen path, with ".json" appended unless the text "json" occurs in
// it anywhere (case-sensitive).
String FileName(const String& chosen);

// The doses the cumulative histograms are sampled at.
std::vector<double> SampleDoses(double maximumDose);

// The pretty-printed document for the records, in their order, on the dose
// axis 0 to maximumDose; ends with a line break.
std::string DocumentText(const std::vector<std::shared_ptr<DoseVolumeHistogram>>& records, double maximumDose);

}  // namespace StatisticsExport
