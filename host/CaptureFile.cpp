/*
 * Opening and line reading shared by the capture readers. OpenCaptureFile checks the path with
 * stat before opening and accepts only regular files. LineError prefixes a message with path and
 * line number. ReadCaptureLine pulls characters straight from the stream buffer up to each
 * newline.
 */
#include "CaptureFile.h"
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

std::ifstream OpenCaptureFile( const std::string& path )
{
    struct stat info;
    if( stat( path.c_str(), &info ) != 0 )
        throw CaptureError( "cannot open '" + path + "': " + std::strerror( errno ) );
    if( S_ISDIR( info.st_mode ) )
        throw CaptureError( "cannot open '" + path + "': it is a directory" );
    // A pipe's open waits for a writer and a device may never end; the readers also open the
    // file twice (once to tell its format).
    if( !S_ISREG( info.st_mode ) )
        throw CaptureError( "cannot open '" + path + "': not a regular file" );
    std::ifstream in( path, std::ios::binary );
    if( !in )
        throw CaptureError( "cannot open '" + path + "': " + std::strerror( errno ) );
    return in;
}

CaptureError LineError( const std::string& path, size_t line, const std::string& what )
{
    return CaptureError( path + ":" + std::to_string( line ) + ": " + what );
}

bool ReadCaptureLine( std::istream& in, std::string& line, const std::string& path, size_t lineNumber )
{
    constexpr size_t cMaxLength = 1048576;
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    for( ;; )
    {
        const int c = buffer->sbumpc();
        if( c == std::char_traits<char>::eof() )
        {
            in.setstate( std::ios_base::eofbit );
            // A last line without a newline still counts; an empty remainder returns false.
            return !line.empty();
        }
        if( c == '\n' )
            return true;
        // The limit is checked before appending, so a line of exactly cMaxLength characters
        // passes; a '\r' is kept in the line.
        if( line.size() == cMaxLength )
            throw LineError( path, lineNumber, "the line is longer than " + std::to_string( cMaxLength ) + " characters" );
        line += char( c );
    }
}
