#include "app/shell/CommandLine.h"

#include <string>

#include "gl/view/Viewport.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"

bool ForceVR = false;
bool IgnoreVR = false;

void ParseCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--windowed") GL::FullScreen = false;
        if (argument == "--stereo-passive") {
            GL::StereoMode = 1;
            GL::GridColumns = 2;
            GL::GridRows = 1;
        }
        if (argument == "--emulate-thinclient") SetEmulateThinClient(true);
        if (argument == "--force-VR") ForceVR = true;
        if (argument == "--ignore-VR") IgnoreVR = true;
    }
}
