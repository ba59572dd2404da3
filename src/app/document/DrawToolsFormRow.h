#pragma once
// Registers the maker of the start-up table's "DrawToolsForm" row: the
// drawing tools form, with the relay interface's operations lent to it
// (its upload and fetch of drawings). Main thread, before the agreement is
// answered.
void InstallDrawToolsForm();
