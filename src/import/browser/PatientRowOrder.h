#pragma once
// The orders of a patient list's rows (PatientSummary). Each compares the
// lower-cased texts of the rows' "PatientID", "PatientInfo" and
// "ArchiveDate" labels as plain byte strings, so "10" comes before "9".
// A row lacking any of the three (a disc or store row has no archive date)
// is never before another, and a row with all three is before one lacking
// any: the lists sort stably, so rows that compare equal keep their order
// of arrival.
#include "gui/controls/Control.h"

// Patient ID ascending, then info ascending, then archive date descending.
bool ComparePatientRows(const Control::ControlPtr& a, const Control::ControlPtr& b);
// Archive date descending, then Patient ID ascending, then info ascending.
bool ComparePatientRowsByDate(const Control::ControlPtr& a, const Control::ControlPtr& b);
// Patient ID ascending.
bool ComparePatientRowsByID(const Control::ControlPtr& a, const Control::ControlPtr& b);
// Info ascending.
bool ComparePatientRowsByInfo(const Control::ControlPtr& a, const Control::ControlPtr& b);
