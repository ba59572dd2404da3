#pragma once
// After the main loop, on the main thread, in this order: the open recording
// closed, the VR runtime shut down, the storage server's scratch folder
// removed, the render context deleted (the recording and the VR runtime
// need it until then), the relay-server interface deleted, the window
// destroyed, "Goodbye. LogOffQuit=0". The worker threads, the mouse input
// thread and the document are left to the end of the process.
void ShutDown();
