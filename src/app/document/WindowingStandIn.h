#pragma once
// The volume visualisation form ("WindowForm") until its owner comes, in
// the shape that carries the transfer-function editor: a form titled
// "Volume Visualization" whose child "HistogramView" fills it below the
// title, Ctrl+F8 toggling it, the editor in TheWindowHistogram and the
// document's tumour-mode reset reaching it. Registered only for a row that
// has no maker yet.
void InstallWindowingStandIn();
