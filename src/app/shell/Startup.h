#pragma once
// The process entry and the start-up on the main thread: the process
// prepared (working directory, log, crash and floating-point handlers, VTK's
// messages), one instance only, the command line, the window configuration,
// the window and its contexts, the VR choice, then the document, the main
// loop and the shutdown. Every exit the program makes by itself has code 0.
#include <memory>

class GLDocument;

// The entry: always 0.
int WinMain(int argc, char** argv);
// Start-up after the command line, the main loop and the shutdown.
void RunApplication();
// The relay-server interface, the cameras and the document; true.
bool CreateDocument();

// SIGFPE: logs "Caught SIGFPE (Possible Divide by Zero!)" once, then lets
// the signal's default action end the process. Returning would run the
// faulting division again, forever.
void OnSigFpe(int signal);
