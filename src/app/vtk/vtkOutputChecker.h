#pragma once
// VTK's output window replaced by one that writes every VTK message (error,
// warning, debug text alike) into the log of the thread that reports it, as
// "VTK ERROR: " + the text; nothing reaches a window of VTK's or standard
// error. Start-up installs it (InstallVtkOutputChecker).
//
// It answers type questions as the output window it stands in for:
// "vtkOutputChecker", "vtkWin32OutputWindow", "vtkOutputWindow" and
// "vtkObject" (and "vtkObjectBase").
#include <vtkOutputWindow.h>

class vtkOutputChecker : public vtkOutputWindow {
public:
    static vtkOutputChecker* New();
    static vtkTypeBool IsTypeOf(const char* type);
    vtkTypeBool IsA(const char* type) override;
    vtkOutputChecker* NewInstance() const { return static_cast<vtkOutputChecker*>(NewInstanceInternal()); }

    void DisplayText(const char* text) override;

protected:
    vtkOutputChecker() = default;
    ~vtkOutputChecker() override = default;
    const char* GetClassNameInternal() const override { return "vtkOutputChecker"; }
    vtkObjectBase* NewInstanceInternal() const override { return vtkOutputChecker::New(); }

public:
    vtkOutputChecker(const vtkOutputChecker&) = delete;
    vtkOutputChecker& operator=(const vtkOutputChecker&) = delete;
};

// Makes a checker, sets it to standard error (unused: it never calls its
// base), makes it VTK's output window for the rest of the process and
// keeps VTK's logger off standard error.
void InstallVtkOutputChecker();
