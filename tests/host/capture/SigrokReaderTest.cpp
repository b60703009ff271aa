// sigrok sessions: what Open tells from the zip's directory, and damage found while streaming.
#include "Capture.h"
#include "CaptureReader.h"
#include "HostTestSupport.h"
#include "ReaderTestSupport.h"
#include "TimeGrid.h"
#include <gtest/gtest.h>

namespace
{
const std::string cMetadata = "[device 1]\ncapturefile=logic-1\ntotal probes=2\nprobe1=SCL\nprobe2=SDA\nsamplerate=1 MHz\n";
}

TEST( SigrokReaderTest, ADamagedChunkIsRefusedWhenStreamed )
{
    ScratchFolder folder;
    const std::string path = folder.Path( "damaged.sr" );
    // Chunk 2 holds a marker run of samples, which is then changed in the file.
    WriteZip( path, { { "metadata", cMetadata }, { "logic-1-1", "\x03\x01\x03\x01" }, { "logic-1-2", "\x02\x02\x02\x02\x02\x02\x02\x02" } },
              true );
    std::string bytes = ReadFile( path );
    const size_t run = bytes.find( "\x02\x02\x02\x02\x02\x02\x02\x02" );
    ASSERT_NE( run, std::string::npos );
    bytes[ run + 3 ] = '\x01';
    folder.Write( "damaged.sr", bytes );

    // The directory is sound: Open takes it.
    const std::unique_ptr<CaptureReader> reader = OpenCapture( path );
    EXPECT_EQ( reader->Summary().endSample, 12u );
    RecordingSink sink( 2 );
    try
    {
        reader->Stream( { 0, 1 }, sink );
        ADD_FAILURE() << "no error";
    }
    catch( const CaptureError& error )
    {
        const std::string what = error.what();
        EXPECT_EQ( what.find( '\n' ), std::string::npos ) << what;
        EXPECT_EQ( what.rfind( path + ": cannot read 'logic-1-2' (", 0 ), 0u ) << what;
        EXPECT_NE( what.find( "CRC" ), std::string::npos ) << what;
    }
    EXPECT_THROW( ReadCapture( path ), CaptureError );
}

TEST( SigrokReaderTest, EdgesAreCountedAsTheyAreStreamed )
{
    ScratchFolder folder;
    const Capture capture = ThreeChannels( 250000000 );
    for( unsigned unitSize : { 1u, 2u, 3u, 6u, 8u } )
    {
        SCOPED_TRACE( unitSize );
        WriteSigrokSession( capture, folder.Path( "c.sr" ), unitSize, 777 );
        const std::unique_ptr<CaptureReader> reader = OpenCapture( folder.Path( "c.sr" ), 1000 );
        const CaptureSummary& summary = reader->Summary();
        // The file's own rate, whatever was asked.
        EXPECT_EQ( summary.sampleRate, 250000000u );
        EXPECT_EQ( summary.rateOrigin, RateOrigin::File );
        EXPECT_EQ( summary.endSample, 5000u );
        ASSERT_EQ( summary.channels.size(), 3u );
        EXPECT_FALSE( summary.edgesCounted );
        EXPECT_EQ( summary.channels[ 0 ].edges, 0u );
        EXPECT_EQ( summary.channels[ 1 ].initial, BIT_LOW );

        // SCL and SDA streamed, in another order; the third channel stays uncounted.
        RecordingSink sink( 2 );
        reader->Stream( { 1, 0 }, sink );
        EXPECT_TRUE( summary.edgesCounted );
        const U64 edges[] = { 5, 3, 0 };
        for( size_t c = 0; c < 3; ++c )
            EXPECT_EQ( summary.channels[ c ].edges, edges[ c ] ) << c;
        EXPECT_EQ( sink.transitions[ 0 ].size(), 3u );
    }
}
