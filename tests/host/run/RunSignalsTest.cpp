#include "RunSignals.h"
#include "HostTestSupport.h"
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
                    close( open( during.c_str(), O_WRONLY | O_CREAT, 0600 ) );
            }
            close( open( after.c_str(), O_WRONLY | O_CREAT, 0600 ) );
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
