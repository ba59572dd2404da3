#pragma once
// The drawing form's door to the relay servers. The relay interface lives
// in an area the tools cannot include, so the document lends its three
// operations when it makes the forms. Empty members read as "no interface"
// and "not connected": without them a drawing is neither uploaded nor
// fetched, and a load finds no interface.
//
// Threads: set on the main thread while the forms are made; read on the
// thread that saves or loads (the OpenGL worker, through the save and load
// forms). saveFiles and fetchFile wait for the servers' answers, up to about
// 10 s, blocking that thread meanwhile.
#include <cstdint>
#include <functional>

#include "foundation/text/String.h"

// What a fetch from the servers came to (the relay interface's own result,
// in the tools' words).
enum class DrawFetch {
    // A server's copy is at the path asked for.
    Received,
    // No server holds the drawing.
    NotOnRecord,
    // A server's copy was refused, broken or late: it could not be had.
    Unusable,
    // No server could be asked.
    NoServer,
};

struct DrawFileRelay {
    // Whether the process has a relay interface at all.
    std::function<bool()> exists;
    // Whether any relay server is connected.
    std::function<bool()> isConnected;
    // Uploads the file at the path; true when a server took it.
    std::function<bool(const String& path)> saveFiles;
    // Fetches the servers' copy of the drawing `name` into `saveAs`,
    // refusing one larger than `largestFile` bytes before reading it.
    std::function<DrawFetch(const String& name, const String& saveAs, std::uint32_t largestFile)> fetchFile;
};

// Any thread.
void SetDrawFileRelay(DrawFileRelay relay);
DrawFileRelay GetDrawFileRelay();
