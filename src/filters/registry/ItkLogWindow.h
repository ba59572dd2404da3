#pragma once
// ITK's output window replaced by one that writes every ITK message
// (warnings such as an unstable diffusion time step, errors, debug text)
// into the log of the thread that reports it, as "ITK: " + the text;
// nothing reaches standard error. Start-up installs it beside VTK's; ITK
// keeps it for the rest of the process. Calling it again installs a new
// one.
void InstallItkLogWindow();
