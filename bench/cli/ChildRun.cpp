/*
 * Runs one program with fork and execv, with standard input from /dev/null and its output and
 * error sent to files. wait4 on that pid gives its CPU time and peak resident size, and wall time
 * runs from just before the fork to its reaping. For the peak virtual size, the child asks to be
 * traced before exec. WaitForEnd then sets exit tracing at the post-exec stop and reads VmPeak
 * from /proc at the exit stop, while the child's memory is still mapped. Helpers read this
 * process's resident size and resolve program names on PATH.
 */
#include "ChildRun.h"
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/ptrace.h>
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
    // Any failure ends the child with 126 before exec, so the parent sees exit code 126.
    const int fd = open( path, flags, 0644 );
    if( fd < 0 || dup2( fd, target ) < 0 )
        _exit( 126 );
    close( fd );
}

// The VmPeak line of a process's status, in bytes; 0 when not read.
uint64_t VirtualPeak( pid_t pid )
{
    std::FILE* status = std::fopen( ( "/proc/" + std::to_string( pid ) + "/status" ).c_str(), "r" );
    if( status == nullptr )
        return 0;
    // Only the VmPeak line matches; without one, kilobytes stays 0 and 0 is returned.
    unsigned long long kilobytes = 0;
    char line[ 256 ];
    while( std::fgets( line, sizeof line, status ) != nullptr )
        if( std::sscanf( line, "VmPeak: %llu kB", &kilobytes ) == 1 )
            break;
    std::fclose( status );
    return uint64_t( kilobytes ) * 1024;
}

// Waits for the child's end. A traced child stops once after its exec, where it is asked to
// stop again as it exits, and there its peak virtual size is read; every signal it stops for is
// passed on to it.
int WaitForEnd( pid_t pid, bool traced, rusage& usage, uint64_t& virtualPeak )
{
    // Only the first SIGTRAP is taken as the post-exec stop; later ones are passed on to the
    // child.
    bool execed = false;
    for( ;; )
    {
        int status = 0;
        // wait4 fills usage for this pid alone; an interrupted wait is retried.
        if( wait4( pid, &status, 0, &usage ) < 0 )
        {
            if( errno == EINTR )
                continue;
            std::perror( "wait4" );
            return -1;
        }
        // An untraced child, or any end rather than a stop, returns its status; only stops go on.
        if( !traced || !WIFSTOPPED( status ) )
            return status;
        int signal = WSTOPSIG( status );
        if( signal == SIGTRAP && !execed )
        {
            execed = true;
            // TRACEEXIT makes the child stop as it exits; EXITKILL kills it if this tracer exits
            // first.
            ptrace( PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL );
            signal = 0;
        }
        else if( status >> 8 == ( SIGTRAP | ( PTRACE_EVENT_EXIT << 8 ) ) )
        {
            virtualPeak = VirtualPeak( pid );
            signal = 0;
        }
        // Resumes the child with the signal it stopped for, or with none after the two trace
        // stops.
        ptrace( PTRACE_CONT, pid, nullptr, signal );
    }
}
}

ChildRun RunChild( const std::vector<std::string>& argv, const std::string& outPath, const std::string& errPath,
                   const std::function<void( pid_t )>& started, const ChildSetup& setup )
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
    // A failed fork returns exitCode -1 with zero times.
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
        // Tracing requested before execv makes the exec stop the child with SIGTRAP, the first
        // stop WaitForEnd handles.
        if( setup.virtualPeak && ptrace( PTRACE_TRACEME, 0, nullptr, nullptr ) != 0 )
            _exit( 126 );
        if( setup.beforeExec )
            setup.beforeExec();
        execv( args[ 0 ], args.data() );
        _exit( 127 );
    }
    // Called in the parent right after fork, so the child may not yet have reached exec.
    if( started )
        started( pid );
    rusage usage{};
    const int status = WaitForEnd( pid, setup.virtualPeak, usage, run.peakVirtualBytes );
    // A failed wait returns exitCode -1 with zero times.
    if( status < 0 )
        return run;
    run.seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
    run.cpuSeconds = Seconds( usage.ru_utime ) + Seconds( usage.ru_stime );
    run.peakBytes = uint64_t( usage.ru_maxrss ) * 1024; // kilobytes on Linux
    run.exitCode = WIFEXITED( status ) ? WEXITSTATUS( status ) : -1;
    run.signal = WIFSIGNALED( status ) ? WTERMSIG( status ) : 0;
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
    // statm's second field is resident pages; for example, 2500 pages of 4096 bytes gives
    // 10,240,000 bytes.
    return uint64_t( resident ) * uint64_t( sysconf( _SC_PAGESIZE ) );
}

std::string FindProgram( const std::string& name )
{
    // A name with a '/' is checked as given, never searched for.
    if( name.find( '/' ) != std::string::npos )
        return access( name.c_str(), X_OK ) == 0 ? name : "";
    const char* path = std::getenv( "PATH" );
    // An unset PATH falls back to /usr/bin:/bin.
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    // Running until start passes the end lets a trailing colon yield an empty entry, and an empty
    // entry means the current folder. For example, "/bin:" tries /bin/name, then ./name.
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

std::vector<std::string> FindPrograms( const std::string& program, const std::string& baseline )
{
    std::vector<std::string> programs = { FindProgram( program ) };
    if( !baseline.empty() )
        programs.push_back( FindProgram( baseline ) );
    // The error names both requested programs, not which of them was missing.
    for( const std::string& found : programs )
        if( found.empty() )
            throw std::runtime_error( "no program at " + program + ( baseline.empty() ? "" : " or " + baseline ) );
    return programs;
}
