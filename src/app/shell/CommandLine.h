#pragma once
// The start-up switches the program reads so far: "--windowed",
// "--stereo-passive", "--emulate-thinclient", "--force-VR" and "--ignore-VR".
// Reads the process's argument vector; unknown arguments are ignored.
void ParseCommandLine(int argc, char** argv);

// "--force-VR" and "--ignore-VR": set up VR without asking, or never.
extern bool ForceVR;
extern bool IgnoreVR;
