#pragma once
// What the capture readers share: opening a file with a clear error, and errors that name the
// line they were found on.
#include "Capture.h"
#include <string>
#include <string_view>

// Checks that a capture file can be read; CaptureError ("cannot open 'x': No such file or
// directory") if it is missing, unreadable or not a regular file (a directory, a pipe, a device),
// or is "-": a capture is read more than once, which a stream cannot be.
void CheckCaptureFile( const std::string& path );
// Opens a capture file for reading after those checks; answers its descriptor.
int OpenCaptureFd( const std::string& path );
// A reader's error at a line of the file: "capture.csv:12: what".
CaptureError LineError( const std::string& path, size_t line, const std::string& what );
// The error of a file in none of the formats read: "x.csv: the format is not recognised<hint>;
// i3c-decode reads ...".
CaptureError UnrecognisedFormat( const std::string& path, const std::string& hint );
// What separates a line's fields where commas do not: "';'", "tabs", or "" for neither.
std::string OtherSeparator( std::string_view line );
// The error of a file whose second pass does not meet what the first found.
CaptureError ChangedError( const std::string& path );

// What tells a file rewritten between two passes: its size and modification time.
struct FileStamp
{
    long long size = 0, seconds = 0, nanoseconds = 0;
    bool operator==( const FileStamp& other ) const
    {
        return size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
};
FileStamp StampOf( int fd, const std::string& path );
