#pragma once
// The tool bar's row of the start-up table ("SearchForm", across the top of
// the GUI): its maker sets the tool bar's hooks to the document (the answers
// to "Home?" and "Quit?", capture mode, the video-overlay flag, whether VR
// runs) before it makes the tool bar, which reads them as it is built. Main
// thread, before the agreement is answered.
void InstallSearchForm();
