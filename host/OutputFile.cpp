/*
 * Opens the output file when constructed, so a bad path fails before any work, then writes the
 * whole text in one call and closes it. A short write, a failed flush or a failed close each
 * become a HostError that carries the path and the errno text.
 */
#include "OutputFile.h"
#include "HostRun.h"
#include <cerrno>
#include <cstring>

namespace
{
HostError WriteError( const std::string& path )
{
    return HostError( "cannot write '" + path + "': " + std::strerror( errno ) );
}
}

OutputFile::OutputFile( const std::string& path ) : mPath( path )
{
    mFile = std::fopen( path.c_str(), "wb" );
    if( mFile == nullptr )
        throw WriteError( path );
}

OutputFile::~OutputFile()
{
    if( mFile != nullptr )
        std::fclose( mFile );
}

void OutputFile::WriteAndClose( const std::string& text )
{
    std::FILE* file = mFile;
    // Cleared before writing, so the destructor does not close the file a second time, even when
    // this throws.
    mFile = nullptr;
    // Zeroed so that the message does not carry an errno left over from an earlier call.
    errno = 0;
    const bool written = std::fwrite( text.data(), 1, text.size(), file ) == text.size() && std::fflush( file ) == 0;
    if( std::fclose( file ) != 0 || !written )
        throw WriteError( mPath );
}

void WriteStandardOutput( const std::string& text )
{
    errno = 0;
    if( std::fwrite( text.data(), 1, text.size(), stdout ) != text.size() || std::fflush( stdout ) != 0 )
        throw HostError( std::string( "cannot write to standard output: " ) + std::strerror( errno ) );
}
