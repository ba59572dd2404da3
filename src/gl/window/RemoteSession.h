#pragma once
// Whether the program runs in a remote-desktop session. In one the window
// fills the monitor's work area at a GUI scale of 100 %, file dialogs get the
// main window as owner, and several features are left out.

// True in a remote session, or when "--emulate-thinclient" asked the program
// to behave as in one.
bool IsRemoteSession();

// The remote-session emulation switch of the command line; tests set it to
// run the remote-session paths.
void SetEmulateThinClient(bool emulate);
