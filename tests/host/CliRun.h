#pragma once
// Runs the built program as a user would, its output and errors caught in files.
#include "HostTestSupport.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct Outcome
{
    int exitCode = -1;
    std::string out, err;
    uint64_t peakBytes = 0; // the program's peak resident memory, at least this process's
};

inline int ExitCodeOf( int status )
{
    return WIFEXITED( status ) ? WEXITSTATUS( status ) : 128 + WTERMSIG( status );
}

// Sets a variable for the children started meanwhile.
class Variable
{
  public:
    Variable( const char* name, const std::string& value ) : mName( name )
    {
        const char* old = std::getenv( name );
        mOld = old != nullptr ? std::optional<std::string>( old ) : std::nullopt;
        setenv( name, value.c_str(), 1 );
    }
    ~Variable()
    {
        if( mOld )
            setenv( mName, mOld->c_str(), 1 );
        else
            unsetenv( mName );
    }

  private:
    const char* mName;
    std::optional<std::string> mOld;
};

// Loads the library into the children started meanwhile, ahead of a sanitizer's runtime, which
// would otherwise want to come first.
struct Preload
{
    explicit Preload( const std::string& library )
        : order( "ASAN_OPTIONS", std::string( std::getenv( "ASAN_OPTIONS" ) != nullptr ? std::getenv( "ASAN_OPTIONS" ) : "" ) +
                                     ":verify_asan_link_order=0" ),
          preload( "LD_PRELOAD", library )
    {
    }
    const Variable order, preload;
};

// Runs i3c-decode (or `program`) with the arguments, its output and errors caught in files of
// the folder. `prepare`, if given, runs in the child before the program starts (between fork
// and exec: async-signal-safe calls only).
inline Outcome RunProgram( const ScratchFolder& folder, std::vector<std::string> arguments,
                           void ( *prepare )() = nullptr, const std::string& program = I3C_DECODE_PATH )
{
    arguments.insert( arguments.begin(), program );
    std::vector<char*> argv;
    for( std::string& argument : arguments )
        argv.push_back( &argument[ 0 ] );
    argv.push_back( nullptr );
    const std::string out = folder.Path( "stdout" ), err = folder.Path( "stderr" );
    Outcome outcome;
    const pid_t pid = fork();
    if( pid == 0 )
    {
        const int in = open( "/dev/null", O_RDONLY );
        const int o = open( out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666 );
        const int e = open( err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666 );
        if( in < 0 || o < 0 || e < 0 || dup2( in, 0 ) < 0 || dup2( o, 1 ) < 0 || dup2( e, 2 ) < 0 )
            _exit( 126 );
        if( prepare != nullptr )
            prepare();
        execve( argv[ 0 ], argv.data(), environ );
        _exit( 127 );
    }
    if( pid > 0 )
    {
        int status = 0;
        rusage usage{};
        wait4( pid, &status, 0, &usage );
        outcome.peakBytes = uint64_t( usage.ru_maxrss ) * 1024;
        outcome.exitCode = ExitCodeOf( status );
    }
    outcome.out = ReadFile( out );
    outcome.err = ReadFile( err );
    return outcome;
}

// Runs a shell command line in the folder, with $DECODE naming the program; answers its exit code.
inline int RunShell( const ScratchFolder& folder, const std::string& script )
{
    const std::string line = "cd '" + folder.Path( "" ) + "' && DECODE='" + I3C_DECODE_PATH + "' && " + script;
    std::vector<std::string> arguments = { "/bin/sh", "-c", line };
    std::vector<char*> argv;
    for( std::string& argument : arguments )
        argv.push_back( &argument[ 0 ] );
    argv.push_back( nullptr );
    pid_t pid = 0;
    int status = 0;
    if( posix_spawn( &pid, argv[ 0 ], nullptr, nullptr, argv.data(), environ ) != 0 || waitpid( pid, &status, 0 ) != pid )
        return -1;
    return ExitCodeOf( status );
}

inline std::string FirstLine( const std::string& text )
{
    return text.substr( 0, text.find( '\n' ) );
}

// The line -v ends a run with (its settings string), where there is one, and what comes before.
inline const std::string cSettingsLine = "i3c-decode: the run's settings string (for --settings): ";
inline std::string WithoutSettingsLine( const std::string& err )
{
    const size_t at = err.rfind( cSettingsLine );
    return at == std::string::npos || ( at > 0 && err[ at - 1 ] != '\n' ) ? err : err.substr( 0, at ) + err.substr( err.find( '\n', at ) + 1 );
}

// One line, beginning with the program's name (besides the settings line of -v).
inline void ExpectOneLineError( const Outcome& outcome, const std::string& fragment )
{
    const std::string err = WithoutSettingsLine( outcome.err );
    EXPECT_EQ( err.rfind( "i3c-decode: ", 0 ), 0u ) << outcome.err;
    EXPECT_EQ( err.find( '\n' ), err.size() - 1 ) << outcome.err;
    EXPECT_NE( err.find( fragment ), std::string::npos ) << outcome.err;
}

// The first line said is one as ExpectOneLineError checks it; other lines may follow.
inline void ExpectFirstLine( const Outcome& outcome, const std::string& fragment )
{
    Outcome first = outcome;
    first.err = outcome.err.substr( 0, outcome.err.find( '\n' ) + 1 );
    ExpectOneLineError( first, fragment );
}

// Writes `text` into the folder as `name` and runs the program on it, which should refuse it
// (exit 1) in one line saying `said` right after the file's path.
inline Outcome ExpectFileRefused( const ScratchFolder& folder, const std::string& name, const std::string& text,
                                  const std::string& said )
{
    const std::string path = folder.Write( name, text );
    const Outcome outcome = RunProgram( folder, { path } );
    EXPECT_EQ( outcome.exitCode, 1 );
    ExpectOneLineError( outcome, path + said );
    return outcome;
}
