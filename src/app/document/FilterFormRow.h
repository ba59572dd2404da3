#pragma once
// The start-up table's row "FilterName": the image filters created (each
// registers itself), and a maker that builds the filter form hidden, 100 x
// 100 until its first layout, and gives the volume rows the filter list and
// the form's set-up through their hooks. Main thread, before the agreement
// is answered.
void InstallFilterForm();
