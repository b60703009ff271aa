// The built program tells what it made of a file, and what to do, in one line.
#include "CliRun.h"
#include "RecordedCapture.h"
#include "RunDecoder.h"
#include <gtest/gtest.h>

namespace
{
size_t Count( const std::string& text, const std::string& part )
{
    size_t count = 0;
    for( size_t at = text.find( part ); at != std::string::npos; at = text.find( part, at + 1 ) )
        ++count;
    return count;
}
}

// An analyzer too slow for the bus: the decoding goes on, the outputs are what they are, and one
// warning counts the frames the plug-in marked, whatever outputs were asked for.
TEST( CliAdviceTest, ACaptureRecordedAtTooLowARateDecodesWithOneWarning )
{
    ScratchFolder folder;
    const struct
    {
        Capture capture;
        U64 rate;
        std::string warning;
    } cases[] = {
        { ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv", 100000000 ), 25000000,
          "87 of 172 frames were marked undersampled: read at 25 MHz, the capture misses edges of this bus, which "
          "needs a higher sample rate; the decoding around those frames may be wrong" },
        { ReadCapture( SharedCapturePath( "sdr-no-ibi.csv" ) ), 50000000,
          "35 of 105 frames were marked undersampled: read at 50 MHz" },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.capture.source );
        const std::string path = folder.Path( "slow.csv" );
        WriteChangeListCsv( RecordedAt( c.capture, c.rate ), path );
        const Outcome plain = RunProgram( folder, { path } );
        ASSERT_EQ( plain.exitCode, 0 ) << plain.err;
        ExpectOneLineError( plain, "i3c-decode: warning: " + c.warning );
        const Outcome all = RunProgram( folder, { path, "--table", folder.Path( "table" ), "--bubbles",
                                                  folder.Path( "bubbles" ), "--markers", folder.Path( "markers" ) } );
        ASSERT_EQ( all.exitCode, 0 ) << all.err;
        EXPECT_EQ( all.err, plain.err );
        EXPECT_EQ( all.out, plain.out );
        const std::string table = ReadFile( folder.Path( "table" ) );
        const std::string marked = std::to_string( Count( table, "\"Undersampling\":\"UNDERSAMPLED\"" ) ) + " of " +
                                   std::to_string( Count( table, "\n" ) ) + " frames";
        EXPECT_NE( all.err.find( marked ), std::string::npos ) << marked;
    }
}
