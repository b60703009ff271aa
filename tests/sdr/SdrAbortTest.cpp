// A read that the controller breaks off with a repeated START while the target offers more.
#include "SdrDecode.h"
#include <gtest/gtest.h>

namespace
{
// Builds a private read of address 0x28 that carries one byte 0x12, whose T-bit is nEOD when
// `more` is true and EOD when it is false. The expected frames show that OpenPrivateRead opens
// with START, the broadcast header, a repeated START and ADDRESS.
SdrWaveform PrivateRead( bool more )
{
    SdrWaveform wave = OpenPrivateRead( 0x28 );
    wave.Read( 0x12, more );
    return wave;
}
}

TEST( SdrAbort, RepeatedStartAndStopGiveAbortFrameAndErrorSquare )
{
    SdrWaveform wave = PrivateRead( true );
    // A bare SDA fall while SCL is high, right after a byte whose target offered more, is a
    // repeated START with no address after it. The decoder must turn it into ABORT.
    wave.SdaFallWhileSclHigh();
    // The sample of that condition is where the ABORT frame starts and where the only error square
    // must sit.
    const U64 restart = wave.LastCondition();
    wave.Stop();
    wave.Idle();

    const DecodeResult result = DecodeSdr( wave );
    // The frames are START, I3C BC ADDR, R-START, ADDRESS, DATA, ABORT, STOP, so index 5 below is
    // always the ABORT.
    ASSERT_EQ( TypeNames( result ), ( std::vector<std::string>{ "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA",
                                                                "ABORT", "STOP" } ) );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::ErrorSquare ), std::vector<U64>{ restart } );
    EXPECT_EQ( result.table[ 5 ].start, restart );
    // The ABORT gets a table row but no bubble text.
    EXPECT_TRUE( result.bubbles[ 5 ].empty() );
    // The ABORT describes the byte that was broken off.
    EXPECT_EQ( result.frames[ 5 ].mData1, 0x12u );
    const std::string line = FrameLines( result )[ 5 ];
    // The export line carries the restart time, nEOD in the T-bit column and the broken-off byte
    // 0x12 in the Info text.
    EXPECT_EQ( line, "5,ABORT," + TimeText( restart, 100000000 ) + "," +
                         SdrColumns( "nEOD", "", "", "", "DATA [" + Hex( 0x12 ) + "] - T-bit: nEOD" ) );
    // A START follows an ABORT as "R-START" only inside a transfer; the STOP ends it.
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).size(), 2u );
    ExpectMarkersOnTheirLines( result );
}

// Whether the byte ended with nEOD and a bare SDA fall, or with EOD and a full Start(), an address
// after the condition makes it an ordinary R-START.
TEST( SdrAbort, RepeatedStartWithAddressIsAnOrdinaryRestart )
{
    for( const bool more : { true, false } )
    {
        SdrWaveform wave = PrivateRead( more );
        if( more )
            wave.SdaFallWhileSclHigh();
        else
            wave.Start();
        wave.Address( 0x28, true ); // after a repeated START a read is private, never an IBI
        wave.Read( 0x34, false );
        wave.Stop();
        wave.Idle();

        const DecodeResult result = DecodeSdr( wave );
        EXPECT_EQ( TypeNames( result ),
                   ( std::vector<std::string>{ "START", "I3C BC ADDR", "R-START", "ADDRESS", "DATA", "R-START",
                                               "ADDRESS", "DATA", "STOP" } ) )
            << more;
        // Neither case is an abort, so no error square may appear.
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::ErrorSquare ).empty() );
    }
}

// With the default header handling, a read header straight after START is an IBI, and a bare
// repeated START after nEOD data gives ABORT. Decoding the same waveform with readHeader 1 must
// give plain I2C frames with no ABORT.
TEST( SdrAbort, IbiDataIsAbortedLikePrivateReadsButLegacyReadsNever )
{
    SdrWaveform ibi( 100000000, 12.5e6 );
    ibi.Idle();
    ibi.Start();
    ibi.Address( 0x28, true );
    ibi.Read( 0x11, true );
    ibi.Read( 0x22, true );
    ibi.SdaFallWhileSclHigh();
    ibi.Stop();
    ibi.Idle();
    EXPECT_EQ( TypeNames( DecodeSdr( ibi ) ), ( std::vector<std::string>{ "START", "IBI ADDR", "IBI MDB", "IBI DATA",
                                                                          "ABORT", "STOP" } ) );

    SdrSettings i2c;
    // Handling 1 is the one the address header cases use for their legacy I2C reads.
    i2c.readHeader = 1;
    const DecodeResult legacy = DecodeSdr( ibi, i2c );
    EXPECT_EQ( TypeNames( legacy ), ( std::vector<std::string>{ "START", "ADDRESS", "DATA", "DATA", "R-START", "STOP" } ) );
    EXPECT_TRUE( MarkerSamples( legacy, AnalyzerResults::ErrorSquare ).empty() );
}
