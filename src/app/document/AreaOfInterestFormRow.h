#pragma once
// Registers the maker of the start-up table's "AreaOfInterestForm" row: the
// areas-of-interest strip, with the hypertext viewer's hiding lent to it
// and the structure menu's "QUV Tool From Structure..." handed to it. Main
// thread, before the agreement is answered.
void InstallAreaOfInterestForm();
