#pragma once
// What the capture readers share: opening a file with a clear error, and errors that name the
// line they were found on.
#include "Capture.h"
#include <fstream>
#include <string>

// Opens a capture file for reading; CaptureError ("cannot open 'x': No such file or directory")
// if it is missing, unreadable or not a regular file (a directory, a pipe, a device).
std::ifstream OpenCaptureFile( const std::string& path );
// Reads the next line of a text capture, without its newline; false at the end of the file.
// CaptureError for a line longer than 1048576 characters: no capture has such lines, and
// holding one whole (a binary file taken for text) could exhaust the memory.
bool ReadCaptureLine( std::istream& in, std::string& line, const std::string& path, size_t lineNumber );
// A reader's error at a line of the file: "capture.csv:12: what".
CaptureError LineError( const std::string& path, size_t line, const std::string& what );
