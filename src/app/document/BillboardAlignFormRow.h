#pragma once
// Registers the maker of the start-up table's "BillboardAlignForm" row: the
// billboard tool, which the structure menus open on a billboard element and
// the picture import's "Body Area in 3D" answer gives its pictures. Main
// thread, before the agreement is answered.
void InstallBillboardAlignForm();
