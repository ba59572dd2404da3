#pragma once
// Registers the maker of the start-up table's "MiddleManForm" row: the
// connection status form the tool bar's "Status" button shows and hides,
// with the capture card's counters handed to it through its hooks. Main
// thread, before the agreement is answered.
void InstallMiddleManForm();
