#pragma once
// Lets the root make the program's save and load forms among its standard
// forms ("SaveForm" and "LoadForm", kept in TheSaveForm and TheLoadForm).
// Called once at start-up, before the root's Initialize.
void InstallFileForms();
