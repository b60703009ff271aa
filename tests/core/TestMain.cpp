// The core tests' own main: it also plays debug-log scenarios in child processes, since the
// log reads HOME and names its file only once per process.
#include "CoreTestSupport.h"
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace coretest
{
int RunLogScenario( const std::string& scenario );

int RunLogChild( const std::string& scenario, const char* home )
{
    const pid_t pid = fork();
    if( pid < 0 )
        return -1;
    if( pid == 0 )
    {
        if( home == nullptr )
            unsetenv( "HOME" );
        else
            setenv( "HOME", home, 1 );
        execl( "/proc/self/exe", "test_core", "--log-child", scenario.c_str(), static_cast<char*>( nullptr ) );
        _exit( 127 );
    }
    int status = 0;
    if( waitpid( pid, &status, 0 ) != pid || !WIFEXITED( status ) )
        return -1;
    return WEXITSTATUS( status );
}
}

int main( int argc, char** argv )
{
    if( argc == 3 && std::strcmp( argv[ 1 ], "--log-child" ) == 0 )
        return coretest::RunLogScenario( argv[ 2 ] );

    // Keep this process's own debug log out of the user's home folder.
    const boost::filesystem::path home =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path( "i3c-core-home-%%%%%%%%" );
    boost::filesystem::create_directories( home );
    setenv( "HOME", home.c_str(), 1 );

    testing::InitGoogleTest( &argc, argv );
    const int result = RUN_ALL_TESTS();
    boost::system::error_code ignored;
    boost::filesystem::remove_all( home, ignored );
    return result;
}
