#pragma once
// Per-thread log files. A thread that matters opens a log of its own under a
// short name ("View", "OpenGL", "Bkgd", ...) in "Viewer\Logs\"; every other
// thread writes into the registered log with the lowest thread id. Each line
// is appended at once (the file is opened and closed per line, so nothing is
// lost when the process dies):
//
//   <UTC "%Y-%m-%d %H:%M:%S"> <category><2 x indent + 1 blanks><message>\r\n
//
// Line feeds inside a message become blanks. Every function may be called
// from any thread; all of them take one process-wide recursive lock.
//
// Callers' conventions: a thread that opens its own log first writes
// "Version: " + the build stamp and "Current Working Directory: " + the
// working directory; error lines read "* <line>|<function> <message>"
// (see LogErrorLine).
#include <cstddef>

#include "foundation/text/String.h"

// Registers a log file for the calling thread:
// "Viewer\Logs\" + name + " " + LogFileTimeStamp() + ".log". A thread that
// already has one keeps it; the folder is created either way.
void LogOpenForThread(String name);

void Log(String message, bool echo = true);
void LogCategory(String category, String message);
// A null pointer counts as the empty text.
void LogCategoryText(String category, const char* text);
// Writes the message, then indents the following lines by two more blanks.
void LogBegin(String message);
// Takes back one level of indentation (never below 0), then writes the message.
void LogEnd(String message);
// The writer the functions above share.
void LogMessage(String category, String message, bool echo);

// Path of the log that receives the calling thread's lines; empty when no
// log is registered.
String LogGetCurrentPath();
// True when `path` equals LogGetCurrentPath() byte for byte (false when no
// log is registered).
bool LogIsCurrentFile(String path);
// Local date and time as "YYYYMMDD HHMMSS", the form log and other file
// names are stamped with.
String LogFileTimeStamp();

// "* <line>|<function> <message>", the form of the system's error lines.
String LogErrorLine(int line, const String& function, const String& message);

// When a debugger is attached, every message also goes to its output, line
// feeds unreplaced and outside the log lock. Start-up installs the host's
// writer; none is installed by default.
using LogDebuggerOutput = void (*)(const char* text, std::size_t size);
void LogSetDebuggerOutput(LogDebuggerOutput output);
