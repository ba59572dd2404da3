/*
 * Routes VTK's messages to the program's log by installing a subclass of its output window, whose
 * overridden DisplayText receives the text.
 */
#include "app/vtk/vtkOutputChecker.h"

#include <cstring>

#include <vtkLogger.h>
#include <vtkObjectFactory.h>

#include "foundation/logging/Log.h"

vtkStandardNewMacro(vtkOutputChecker);

vtkTypeBool vtkOutputChecker::IsTypeOf(const char* type) {
    // The names are compared by hand because vtkWin32OutputWindow is not a base of this class. A
    // null type skips every comparison.
    for (const char* name : {"vtkOutputChecker", "vtkWin32OutputWindow", "vtkOutputWindow", "vtkObject"})
        if (type && std::strcmp(type, name) == 0) return 1;
    return vtkObjectBase::IsTypeOf(type);
}

vtkTypeBool vtkOutputChecker::IsA(const char* type) { return IsTypeOf(type); }

void vtkOutputChecker::DisplayText(const char* text) { Log(String("VTK ERROR: ") + String(text)); }

void InstallVtkOutputChecker() {
    vtkOutputChecker* checker = vtkOutputChecker::New();
    checker->SetDisplayModeToAlwaysStdErr();
    // VTK's logger would print each message to standard error besides
    // handing it to the output window.
    vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
    vtkOutputWindow::SetInstance(checker);
    // SetInstance takes its own reference, so this drops only the one from New and the checker
    // stays alive.
    checker->Delete();
}
