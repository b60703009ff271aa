#pragma once
// What the capture readers share: opening a file with a clear error, and errors that name the
// line they were found on.
#include "Capture.h"
#include <string>

// Checks that a capture file can be read; CaptureError ("cannot open 'x': No such file or
// directory") if it is missing, unreadable or not a regular file (a directory, a pipe, a device).
void CheckCaptureFile( const std::string& path );
// Opens a capture file for reading after those checks; answers its descriptor.
int OpenCaptureFd( const std::string& path );
// A reader's error at a line of the file: "capture.csv:12: what".
CaptureError LineError( const std::string& path, size_t line, const std::string& what );
