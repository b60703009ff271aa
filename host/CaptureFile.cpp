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
    std::ifstream in( path, std::ios::binary );
    if( !in )
        throw CaptureError( "cannot open '" + path + "': " + std::strerror( errno ) );
    return in;
}

CaptureError LineError( const std::string& path, size_t line, const std::string& what )
{
    return CaptureError( path + ":" + std::to_string( line ) + ": " + what );
}
