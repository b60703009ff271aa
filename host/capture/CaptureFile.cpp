/*
 * Checks and opens capture files, and builds the messages the readers throw as CaptureError.
 * CheckCaptureFile turns away "-", missing paths, directories, pipes, sockets and devices by path.
 * OpenCaptureFd runs those checks before it opens the file read-only with close-on-exec. StampOf
 * takes size and modification time from an open descriptor, so a caller can compare two FileStamps
 * across passes and throw ChangedError when they differ. The remaining functions only format text.
 */
#include "CaptureFile.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void CheckCaptureFile( const std::string& path )
{
    const char* const cSaveFirst = ": a capture is read twice, so save it to a file first and decode that";
    // "-" is refused before stat, which would otherwise look for a file literally named "-" and
    // report it missing.
    if( path == "-" )
        throw CaptureError( "cannot read a capture from standard input ('-')" + std::string( cSaveFirst ) );
    struct stat info;
    if( stat( path.c_str(), &info ) != 0 )
        throw CaptureError( "cannot open '" + path + "': " + std::strerror( errno ) );
    if( S_ISDIR( info.st_mode ) )
        throw CaptureError( "cannot open '" + path + "': it is a directory" );
    // A pipe's open waits for a writer and a device may never end; the readers also read the
    // file more than once (to tell its format, then one pass to scan and one to stream).
    if( !S_ISREG( info.st_mode ) )
        throw CaptureError( "cannot open '" + path + "': not a regular file (" +
                            ( S_ISFIFO( info.st_mode ) ? "a pipe" : S_ISSOCK( info.st_mode ) ? "a socket" : "a device" ) +
                            ")" + cSaveFirst );
}

int OpenCaptureFd( const std::string& path )
{
    // open with O_RDONLY succeeds on a directory, so without this check a directory would only
    // fail later, when it is read.
    CheckCaptureFile( path );
    const int fd = open( path.c_str(), O_RDONLY | O_CLOEXEC );
    if( fd < 0 )
        throw CaptureError( "cannot open '" + path + "': " + std::strerror( errno ) );
    return fd;
}

CaptureError LineError( const std::string& path, size_t line, const std::string& what )
{
    // For example, ("trace.csv", 7, "no SDA column") gives "trace.csv:7: no SDA column".
    return CaptureError( path + ":" + std::to_string( line ) + ": " + what );
}

CaptureError UnrecognisedFormat( const std::string& path, const std::string& hint )
{
    return CaptureError( path + ": the format is not recognised" + hint +
                         "; i3c-decode reads change-list CSV (a header like 'Time [s],SCL,SDA'), VCD and sigrok "
                         "session (.sr) files" );
}

std::string OtherSeparator( std::string_view line )
{
    // A line holding both ';' and tabs answers "';'", because the semicolon test comes first.
    return line.find( ';' ) != std::string_view::npos ? "';'" : line.find( '\t' ) != std::string_view::npos ? "tabs" : "";
}

CaptureError ChangedError( const std::string& path )
{
    return CaptureError( path + ": the capture changed while it was read" );
}

FileStamp StampOf( int fd, const std::string& path )
{
    struct stat info;
    if( fstat( fd, &info ) != 0 )
        throw CaptureError( path + ": " + std::strerror( errno ) );
    // Seconds and nanoseconds are kept apart, so a rewrite within the same second still changes
    // the stamp wherever the filesystem records finer times.
    return { static_cast<long long>( info.st_size ), static_cast<long long>( info.st_mtim.tv_sec ),
             static_cast<long long>( info.st_mtim.tv_nsec ) };
}
