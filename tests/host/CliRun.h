#pragma once
// Runs the built program as a user would, its output and errors caught in files.
#include "HostTestSupport.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

struct Outcome
{
    int exitCode = -1;
    std::string out, err;
    uint64_t peakBytes = 0; // the program's peak resident memory, at least this process's
};

// Runs i3c-decode with the arguments, its output and errors caught in files of the folder.
inline Outcome RunProgram( const ScratchFolder& folder, std::vector<std::string> arguments )
{
    arguments.insert( arguments.begin(), I3C_DECODE_PATH );
    std::vector<char*> argv;
    for( std::string& argument : arguments )
        argv.push_back( &argument[ 0 ] );
    argv.push_back( nullptr );
    const std::string out = folder.Path( "stdout" ), err = folder.Path( "stderr" );
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init( &actions );
    posix_spawn_file_actions_addopen( &actions, 0, "/dev/null", O_RDONLY, 0 );
    posix_spawn_file_actions_addopen( &actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600 );
    posix_spawn_file_actions_addopen( &actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600 );
    pid_t pid = 0;
    Outcome outcome;
    if( posix_spawn( &pid, argv[ 0 ], &actions, nullptr, argv.data(), environ ) == 0 )
    {
        int status = 0;
        rusage usage{};
        wait4( pid, &status, 0, &usage );
        outcome.peakBytes = uint64_t( usage.ru_maxrss ) * 1024;
        outcome.exitCode = WIFEXITED( status ) ? WEXITSTATUS( status ) : 128 + WTERMSIG( status );
    }
    posix_spawn_file_actions_destroy( &actions );
    outcome.out = ReadFile( out );
    outcome.err = ReadFile( err );
    return outcome;
}

inline std::string FirstLine( const std::string& text )
{
    return text.substr( 0, text.find( '\n' ) );
}

// One line, beginning with the program's name.
inline void ExpectOneLineError( const Outcome& outcome, const std::string& fragment )
{
    EXPECT_EQ( outcome.err.rfind( "i3c-decode: ", 0 ), 0u ) << outcome.err;
    EXPECT_EQ( outcome.err.find( '\n' ), outcome.err.size() - 1 ) << outcome.err;
    EXPECT_NE( outcome.err.find( fragment ), std::string::npos ) << outcome.err;
}
