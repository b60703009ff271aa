#include "RunSignals.h"
#include "HostTestSupport.h"
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A marker file a child process leaves to show how far it came.
void Touch( const std::string& path )
{
    close( open( path.c_str(), O_WRONLY | O_CREAT, 0600 ) );
}
}

// A signal that comes while signals are held acts only once they are let go: what was done
// meanwhile is done, and the temporaries are removed only then.
TEST( RunSignalsTest, ASignalWhileHeldActsOnlyWhenLetGo )
{
    ScratchFolder folder;
    const std::string temporary = folder.Write( "temporary", "" );
    const std::string during = folder.Path( "during" ), after = folder.Path( "after" );
    for( int signal : { SIGTERM, SIGINT, SIGHUP, SIGPIPE } )
    {
        SCOPED_TRACE( signal );
        const pid_t pid = fork();
        if( pid == 0 )
        {
            RunSignals::Install();
            RunSignals::Register( temporary );
            {
                RunSignals::Hold hold;
                kill( getpid(), signal );
                // Still here, the temporary still there.
                if( access( temporary.c_str(), F_OK ) == 0 )
                    Touch( during );
            }
            Touch( after );
            _exit( 0 );
        }
        int status = 0;
        ASSERT_EQ( waitpid( pid, &status, 0 ), pid );
        EXPECT_TRUE( WIFSIGNALED( status ) && WTERMSIG( status ) == signal ) << status;
        EXPECT_TRUE( std::filesystem::exists( during ) );
        EXPECT_FALSE( std::filesystem::exists( after ) );
        EXPECT_FALSE( std::filesystem::exists( temporary ) );
        std::filesystem::remove( during );
        folder.Write( "temporary", "" );
    }
}

// A signal that reaches a thread which holds none, while two others hold them, is known at once
// to be ending the run (so the outputs are not committed), and acts only when the last holder
// lets go.
TEST( RunSignalsTest, ASignalOnAnotherThreadIsKnownAtOnceAndWaitsForTheLastHolder )
{
    ScratchFolder folder;
    const std::string known = folder.Path( "known" ), between = folder.Path( "between" ),
                      after = folder.Path( "after" );
    const pid_t pid = fork();
    if( pid == 0 )
    {
        RunSignals::Install();
        std::atomic<int> step{ 0 };
        // Holds no signal, so that the one sent to it is handled there; it runs until the
        // signal ends the process.
        std::thread idle( [] {
            for( ;; )
                std::this_thread::yield();
        } );
        std::thread holder( [ & ] {
            RunSignals::Hold hold;
            step = 1;
            while( step < 2 )
                std::this_thread::yield();
        } );
        {
            RunSignals::Hold hold;
            while( step < 1 )
                std::this_thread::yield();
            pthread_kill( idle.native_handle(), SIGTERM );
            while( !RunSignals::Ending() )
                std::this_thread::yield();
            Touch( known );
            step = 2;
            holder.join();
            Touch( between );
        }
        Touch( after );
        _exit( 0 );
    }
    int status = 0;
    ASSERT_EQ( waitpid( pid, &status, 0 ), pid );
    EXPECT_TRUE( WIFSIGNALED( status ) && WTERMSIG( status ) == SIGTERM ) << status;
    EXPECT_TRUE( std::filesystem::exists( known ) );
    EXPECT_TRUE( std::filesystem::exists( between ) );
    EXPECT_FALSE( std::filesystem::exists( after ) );
}

// A signal that ends the run while another thread rewrites the progress line leaves standard
// error on a fresh line: the line end is never followed by more of the line.
TEST( RunSignalsTest, ASignalEndsTheProgressLineEvenWhileItIsWritten )
{
    for( int round = 0; round < 40; ++round )
    {
        SCOPED_TRACE( round );
        int error[ 2 ];
        ASSERT_EQ( pipe( error ), 0 );
        const pid_t pid = fork();
        if( pid == 0 )
        {
            dup2( error[ 1 ], STDERR_FILENO );
            close( error[ 0 ] );
            RunSignals::Install();
            static std::atomic<bool> shown{ false };
            std::thread( [] {
                for( ;; )
                {
                    RunSignals::WriteError( "\rprogress", false, true );
                    shown = true;
                }
            } ).detach();
            while( !shown )
                std::this_thread::yield();
            usleep( 100 * unsigned( round % 5 ) );
            kill( getpid(), SIGINT );
            for( ;; )
                pause();
        }
        close( error[ 1 ] );
        std::string text;
        char buffer[ 65536 ];
        for( ssize_t size; ( size = read( error[ 0 ], buffer, sizeof buffer ) ) > 0; )
            text.append( buffer, size_t( size ) );
        close( error[ 0 ] );
        int status = 0;
        ASSERT_EQ( waitpid( pid, &status, 0 ), pid );
        EXPECT_TRUE( WIFSIGNALED( status ) && WTERMSIG( status ) == SIGINT ) << status;
        ASSERT_FALSE( text.empty() );
        EXPECT_EQ( text.back(), '\n' ) << text.substr( text.size() > 40 ? text.size() - 40 : 0 );
    }
}
