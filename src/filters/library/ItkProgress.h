#pragma once
// ITK's progress events into the filter run's progress form, and the run's
// end into ITK's abort. Included only by the filters' sources that run ITK.
#include <itkCommand.h>
#include <itkProcessObject.h>

#include "filters/registry/FilterTask.h"

// Observes one process object: its progress, carried onto [from, to] of the
// run's bar; when the run is given up, the object's abort flag, which makes
// its update stop with itk::ProcessAborted at the next report.
class FilterProgressCommand : public itk::Command {
public:
    using Self = FilterProgressCommand;
    using Superclass = itk::Command;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    void SetRange(double fromValue, double toValue) {
        from = fromValue;
        to = toValue;
    }
    void Execute(itk::Object* caller, const itk::EventObject& event) override {
        Execute(static_cast<const itk::Object*>(caller), event);
        if (auto* process = dynamic_cast<itk::ProcessObject*>(caller); process && FilterRunAbandoned())
            process->AbortGenerateDataOn();
    }
    void Execute(const itk::Object* caller, const itk::EventObject&) override {
        if (const auto* process = dynamic_cast<const itk::ProcessObject*>(caller))
            ReportFilterProgress(from + (to - from) * double(process->GetProgress()));
    }

private:
    double from = 0.0;
    double to = 1.0;
};

// The process object's progress from now on drives [from, to] of the bar.
inline void WatchFilterProgress(itk::ProcessObject* process, double from = 0.0, double to = 1.0) {
    const auto command = FilterProgressCommand::New();
    command->SetRange(from, to);
    process->AddObserver(itk::ProgressEvent(), command);
}
