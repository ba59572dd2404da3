#pragma once
// The drawing form's door to the relay servers. The relay interface lives
// in an area the tools cannot include, so the document lends its three
// operations when it makes the forms. Empty members read as "no interface"
// and "not connected": without them a drawing is neither uploaded nor
// fetched, and a load finds no interface.
//
// Threads: set on the main thread while the forms are made; read on the
// thread that saves or loads (the OpenGL worker, through the save and load
// forms). saveFiles and getFile wait for the servers' answers, up to about
// 10 s, blocking that thread meanwhile.
#include <functional>

#include "foundation/text/String.h"

struct DrawFileRelay {
    // Whether the process has a relay interface at all.
    std::function<bool()> exists;
    // Whether any relay server is connected.
    std::function<bool()> isConnected;
    // Uploads the file at the path; true when a server took it.
    std::function<bool(const String& path)> saveFiles;
    // Fetches the file into the path; true when a server sent it.
    std::function<bool(const String& path)> getFile;
};

// Any thread.
void SetDrawFileRelay(DrawFileRelay relay);
DrawFileRelay GetDrawFileRelay();
