#pragma once
// The storage server's identities: the process-wide settings list and its
// document, SCPSettings.xml in the working directory.
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/text/String.h"

struct SCPSetting {
    String Alias;
    String Title;
    std::int32_t Port = 0;
    bool UseTLS = false;
    // PEM files of the server's TLS identity; empty when none is configured.
    String PrivateKey;
    String Certificate;
};

// Alias "Velkora", Title "RAVUVIROVE", Port 104, no TLS.
const SCPSetting& DefaultSCPSetting();

// The process-wide list. Filled on the main thread before the server task
// starts and only read afterwards, so it has no lock.
std::vector<SCPSetting>& SCPSettings();

// The port of a "Port" text: blanks around it are dropped and the leading
// decimal digits read; nothing when there are none or the value is not a
// TCP port (1 to 65535).
std::optional<std::int32_t> ParseSCPPort(const String& text);

// Whether `text` is an AE title DICOM allows: leading and trailing blanks
// aside, at most 16 characters of the default repertoire (printable ASCII)
// other than the backslash. The empty title passes.
bool IsSCPTitle(const String& text);
// The title without its leading and trailing blanks.
String TrimSCPTitle(const String& text);

// Fills the list from the document at `path`. A missing document is written
// with the default record. A document that does not parse, has no root
// "Settings" or no usable record is left as it is, with a log line naming
// the file and why (the line where the parser stopped); the list is then the
// default record. A record that cannot be served is skipped with a log line
// naming it and its line.
void LoadSCPSettings(const String& path);
// Writes the whole list (the default record when it is empty) to `path`,
// replacing the file whole or not at all.
void SaveSCPSettings(const String& path);
// The list becomes the default record alone.
void ResetSCPSettings();
