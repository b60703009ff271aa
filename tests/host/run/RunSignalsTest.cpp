#include "RunSignals.h"
#include "HostTestSupport.h"
#include "RunDecoder.h"
#include "SdrWaveform.h"
#include <csignal>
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

namespace
{
void Mine( int )
{
}
}

// The signal handling is the program's: a decode run inside another program (a fuzzer, which
// times its inputs with SIGALRM) leaves that program's handlers as they were, and with them
// what it does of a write past the file-size limit.
TEST( RunSignalsTest, ADecodeInsideAnotherProgramLeavesItsSignalHandlersAlone )
{
    // In a program of its own, started afresh: no handler installed by an earlier test.
    GTEST_FLAG_SET( death_test_style, "threadsafe" );
    const int signals[] = { SIGALRM, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2 };
    EXPECT_EXIT(
        {
            for( int signal : signals )
                std::signal( signal, Mine );
            SdrWaveform wave( 50000000, 1e6 );
            wave.Idle();
            wave.Start();
            wave.Address( 0x52, false );
            wave.Write( 0x10 );
            wave.Stop();
            wave.Idle();
            const bool decoded = !RunDecoder( wave.ToCapture() ).frames.empty();
            bool kept = std::signal( SIGXFSZ, SIG_DFL ) == SIG_DFL;
            for( int signal : signals )
                kept = kept && std::signal( signal, SIG_DFL ) == Mine;
            std::_Exit( decoded && kept ? 0 : 1 );
        },
        ::testing::ExitedWithCode( 0 ), "" );
}
