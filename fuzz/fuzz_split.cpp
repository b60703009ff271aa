// libFuzzer target: a text capture read in one pass and split into parts of as little as one
// byte must make the same reading (SplitDisagreement): the same summary and what the program
// says of it, the same streamed edges of the used lines (the second pass read in chunks as
// small), or the same first error. A difference is reported as a crash, with both readings.
//
//   byte 0  bits 0-1 the sample rate: the file's own grid, 10 MHz, 33 MHz or 1 GHz;
//           bits 2-3 the first line used (SCL; the next two are SDA and SDA1, where they exist)
//           bits 4-5 the bytes read at once around a cut: the usual, 8, 24 or 64
//   rest    the file: a VCD where it starts with '$', else a change-list CSV
#include "ReadingTold.h"
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// The input's file: unnamed, so that a worker ended by the fuzzer leaves nothing behind, and
// read by its /proc path, as any file is.
int sFile = -1;
std::string sPath;

void Fail( const char* what )
{
    std::perror( what );
    std::abort();
}
}

extern "C" int LLVMFuzzerInitialize( int*, char*** )
{
    const char* tmp = std::getenv( "TMPDIR" );
    sFile = open( tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600 );
    if( sFile < 0 )
        Fail( "fuzz_split: a scratch file" );
    sPath = "/proc/self/fd/" + std::to_string( sFile );
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t* data, size_t size )
{
    if( size == 0 )
        return 0;
    static const U64 cRates[] = { 0, 10000000, 33000000, 1000000000 };
    static const size_t cWindows[] = { 0, 8, 24, 64 };
    if( ftruncate( sFile, 0 ) != 0 || pwrite( sFile, data + 1, size - 1, 0 ) != ssize_t( size - 1 ) )
        Fail( sPath.c_str() );
    const std::string differs =
        SplitDisagreement( sPath, cRates[ data[ 0 ] & 3 ], LinesFrom( data[ 0 ] >> 2 & 3 ), cWindows[ data[ 0 ] >> 4 & 3 ] );
    if( !differs.empty() )
    {
        std::fprintf( stderr, "%s\n", differs.c_str() );
        std::abort();
    }
    return 0;
}
