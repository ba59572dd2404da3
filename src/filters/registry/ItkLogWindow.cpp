/*
 * Sends the text ITK displays to the log, through an output window subclass installed as ITK's
 * global instance.
 */
#include "filters/registry/ItkLogWindow.h"

#include <itkOutputWindow.h>

#include "foundation/logging/Log.h"

namespace {

class ItkLogWindow : public itk::OutputWindow {
public:
    using Self = ItkLogWindow;
    using Pointer = itk::SmartPointer<Self>;
    itkFactorylessNewMacro(Self);
    itkTypeMacro(ItkLogWindow, itk::OutputWindow);

    void DisplayText(const char* text) override {
        // A null text becomes an empty message, which still writes an "ITK: " line.
        String message(text ? text : "");
        // ITK ends its messages with blank lines; the log writes one line.
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        Log("ITK: " + message);
    }

protected:
    ItkLogWindow() = default;
    ~ItkLogWindow() override = default;
};

}  // namespace

void InstallItkLogWindow() {
    const ItkLogWindow::Pointer window = ItkLogWindow::New();
    // ITK's instance holds its own reference, so the window outlives this local pointer.
    itk::OutputWindow::SetInstance(window);
}
