#include "ChildRun.h"
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
double Seconds( const timeval& time )
{
    return double( time.tv_sec ) + double( time.tv_usec ) / 1e6;
}

// In the child between fork and exec: only async-signal-safe calls.
void Redirect( const char* path, int flags, int target )
{
    const int fd = open( path, flags, 0644 );
    if( fd < 0 || dup2( fd, target ) < 0 )
        _exit( 126 );
    close( fd );
}
}

ChildRun RunChild( const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath,
                   const std::function<void( pid_t )>& started )
{
    // Everything the child needs is made before the fork.
    std::vector<char*> args;
    for( const std::string& arg : argv )
        args.push_back( const_cast<char*>( arg.c_str() ) );
    args.push_back( nullptr );
    const char* out = outPath.empty() ? "/dev/null" : outPath.c_str();
    const char* err = errPath.c_str();
    std::fflush( nullptr );

    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    // fork, not vfork or posix_spawn: a child sharing this process's memory until exec would
    // carry this process's peak into its own.
    const pid_t pid = fork();
    if( pid < 0 )
    {
        std::perror( "fork" );
        return run;
    }
    if( pid == 0 )
    {
        Redirect( "/dev/null", O_RDONLY, 0 );
        Redirect( out, O_WRONLY | O_CREAT | O_TRUNC, 1 );
        Redirect( err, O_WRONLY | O_CREAT | O_TRUNC, 2 );
        execv( args[ 0 ], args.data() );
        _exit( 127 );
    }
    if( started )
        started( pid );
    int status = 0;
    rusage usage{};
    while( wait4( pid, &status, 0, &usage ) < 0 )
        if( errno != EINTR )
        {
            std::perror( "wait4" );
            return run;
        }
    run.seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
    run.cpuSeconds = Seconds( usage.ru_utime ) + Seconds( usage.ru_stime );
    run.peakBytes = uint64_t( usage.ru_maxrss ) * 1024; // kilobytes on Linux
    run.exitCode = WIFEXITED( status ) ? WEXITSTATUS( status ) : -1;
    return run;
}

uint64_t OwnResidentBytes()
{
    unsigned long long size = 0, resident = 0;
    std::FILE* statm = std::fopen( "/proc/self/statm", "r" );
    if( statm == nullptr )
        return 0;
    if( std::fscanf( statm, "%llu %llu", &size, &resident ) != 2 )
        resident = 0;
    std::fclose( statm );
    return uint64_t( resident ) * uint64_t( sysconf( _SC_PAGESIZE ) );
}

std::string FindProgram( const std::string& name )
{
    if( name.find( '/' ) != std::string::npos )
        return access( name.c_str(), X_OK ) == 0 ? name : "";
    const char* path = std::getenv( "PATH" );
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for( size_t start = 0; start <= folders.size(); )
    {
        size_t colon = folders.find( ':', start );
        if( colon == std::string::npos )
            colon = folders.size();
        const std::string folder = folders.substr( start, colon - start );
        const std::string candidate = ( folder.empty() ? "." : folder ) + "/" + name;
        if( access( candidate.c_str(), X_OK ) == 0 )
            return candidate;
        start = colon + 1;
    }
    return "";
}
