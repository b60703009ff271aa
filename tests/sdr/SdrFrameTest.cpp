// The SDR frame on its own: set-ups, flag accessors, parity, and what a commit hands over.
#include "SdrDecode.h"
#include "core/I3cAnalyzerResults.h"
#include "sdr/I3cSDRFrame.h"
#include <cstdio>
#include <gtest/gtest.h>

namespace
{
typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent Event;

// A FullByte event that has a ninth bit, by default spanning samples 100 to 180 at 12.5 MHz;
// SetupFrame copies these fields into the frame.
Event ByteEvent( U8 data, bool ninth, U64 start = 100, U64 end = 180, U32 frequency = 12500000 )
{
    Event event;
    event.mType = I3cSDRLowLevelStateMachine::FullByte;
    event.mData = data;
    event.mHasExtraBit = true;
    event.mExtraBit = ninth;
    event.mStartSample = start;
    event.mEndSample = end;
    event.mFrequency = frequency;
    return event;
}

// A frame stores its text list as Data2, the list's address as a U64, so tests compare which list
// is used, not what it contains.
U64 ListOf( const I3C::TemplateList& list )
{
    return reinterpret_cast<U64>( &list );
}

// One frame is reused across set-ups so its state carries over, and its results are built with
// null pointers for both arguments.
class SdrFrame : public ::testing::Test
{
  protected:
    I3cAnalyzerResults mResults{ nullptr, nullptr };
    I3cSDRFrame mFrame;
};
}

// A refused set-up must not commit the previous frame a second time.
TEST_F( SdrFrame, RefusedSetupCommitsNothingUntilTheNextValidOne )
{
    // A valid Data set-up is committed once, which gives exactly one frame.
    mFrame.SetupFrame( I3cSDR::Data, ByteEvent( 0x12, false ), ListOf( I3cSDR::cTextI3CReadData ), I3cSDR::EndOfData );
    mFrame.AddFramesAndCommit( &mResults );
    ASSERT_EQ( mResults.GetNumFrames(), 1u );

    // Each refused type, including the out-of-range 17, leaves the type and byte unchanged, and
    // committing adds no frame, neither a legacy frame nor a FrameV2 record.
    for( const I3cSDR::FrameType refused : { I3cSDR::Start, I3cSDR::RepeatedStart, I3cSDR::Stop, I3cSDR::CccAddress,
                                             I3cSDR::CccData, I3cSDR::Abort, I3cSDR::FrameType( 17 ) } )
    {
        mFrame.SetupFrame( refused, ByteEvent( 0x34, true ), ListOf( I3cSDR::cTextI3CReadData ), I3cSDR::EndOfData );
        EXPECT_EQ( mFrame.GetType(), I3cSDR::Data ) << refused; // the frame keeps its content
        EXPECT_EQ( mFrame.GetData1(), 0x12u );
        mFrame.AddFramesAndCommit( &mResults );
        EXPECT_EQ( mResults.GetNumFrames(), 1u ) << refused;
    }
    EXPECT_EQ( mResults.HostFramesV2().size(), 1u );

    // The two-argument Stop set-up is accepted, so the next commit adds the second frame.
    mFrame.SetupFrame( I3cSDR::Stop, ByteEvent( 0x34, true ) );
    mFrame.AddFramesAndCommit( &mResults );
    EXPECT_EQ( mResults.GetNumFrames(), 2u );
}

TEST_F( SdrFrame, TwoArgumentSetupKeepsRoleListAndFrequency )
{
    mFrame.SetupFrame( I3cSDR::Data, ByteEvent( 0x12, true, 100, 180, 12500000 ), ListOf( I3cSDR::cTextI3CReadData ),
                       I3cSDR::EndOfData );
    Event start;
    start.mType = I3cSDRLowLevelStateMachine::Start;
    start.mStartSample = start.mEndSample = 300;
    start.mData = 0x77;
    start.mExtraBit = false;
    // Type, byte and ninth-bit value come from the event; the T-bit role, list and frequency stay
    // from the previous set-up, since the event does not set them.
    mFrame.SetupFrame( I3cSDR::RepeatedStart, start );
    EXPECT_EQ( mFrame.GetType(), I3cSDR::RepeatedStart );
    EXPECT_EQ( mFrame.GetTBitRole(), I3cSDR::EndOfData );
    EXPECT_EQ( mFrame.GetData2(), ListOf( I3cSDR::cTextI3CReadData ) );
    EXPECT_EQ( mFrame.GetFrequency(), 12500000u );
    EXPECT_EQ( mFrame.GetData1(), 0x77u );
    EXPECT_FALSE( mFrame.GetTBitValue() );
}

TEST_F( SdrFrame, FourArgumentSetupTakesReadFlagOnlyForAddressTypes )
{
    // 0xA1 has bit 0 set, so the address is a read; a Data set-up keeps the flag, and HotJoin with
    // 0x04 clears it.
    mFrame.SetupFrame( I3cSDR::Address, ByteEvent( 0xA1, false ), ListOf( I3cSDR::cTextStandardAddress ),
                       I3cSDR::AckNack );
    EXPECT_TRUE( mFrame.GetReadFlag() );
    mFrame.SetupFrame( I3cSDR::Data, ByteEvent( 0x00, true ), ListOf( I3cSDR::cTextI3CWriteData ), I3cSDR::Parity );
    EXPECT_TRUE( mFrame.GetReadFlag() ); // kept from the address
    mFrame.SetupFrame( I3cSDR::HotJoin, ByteEvent( 0x04, false ), ListOf( I3cSDR::cTextHJAddress ), I3cSDR::AckNack );
    EXPECT_FALSE( mFrame.GetReadFlag() );
}

TEST_F( SdrFrame, UnknownRoleIsStoredAsNoExtraBit )
{
    mFrame.SetTBitRole( I3cSDR::Parity );
    // UnknownRole is stored as NoExtraBit, while the four real roles read back unchanged.
    mFrame.SetTBitRole( I3cSDR::UnknownRole );
    EXPECT_EQ( mFrame.GetTBitRole(), I3cSDR::NoExtraBit );
    for( const I3cSDR::TBitRole role : { I3cSDR::NoExtraBit, I3cSDR::AckNack, I3cSDR::EndOfData, I3cSDR::Parity } )
    {
        mFrame.SetTBitRole( role );
        EXPECT_EQ( mFrame.GetTBitRole(), role );
    }
}

TEST_F( SdrFrame, UndersamplingFlagIsReportedOnce )
{
    mFrame.SetUndersamplingFlag( true );
    EXPECT_TRUE( mFrame.GetUndersamplingFlag() );
    // Reading the flag clears it, so the second read is false.
    EXPECT_FALSE( mFrame.GetUndersamplingFlag() );
}

TEST_F( SdrFrame, ParityAndAddress )
{
    struct ParityCase
    {
        U8 byte, mask;
        bool parity;
    };
    // True when the masked byte has an even number of ones: 0x00 has 0, 0xFF has 8, 0xA5 has 4,
    // 0x01 masked by 0xFE has 0; 0x01 has 1 and 0x07 has 3, so both give false.
    for( const ParityCase& c : { ParityCase{ 0x00, 0xFF, true }, ParityCase{ 0x01, 0xFF, false },
                                 ParityCase{ 0xFF, 0xFF, true }, ParityCase{ 0x01, 0xFE, true },
                                 ParityCase{ 0xA5, 0xFF, true }, ParityCase{ 0x07, 0xFF, false } } )
    {
        mFrame.SetData1( c.byte );
        EXPECT_EQ( mFrame.CalculateParity( c.mask ), c.parity ) << int( c.byte ) << "/" << int( c.mask );
    }
    // 0xFD is 11111101: without the address format it is shifted right once, giving 0x7E; with it,
    // the whole byte 0xFD is returned.
    mFrame.SetData1( 0xFD );
    mFrame.SetAddressFormat( false );
    EXPECT_EQ( mFrame.GetAddress(), 0x7E );
    mFrame.SetAddressFormat( true );
    EXPECT_EQ( mFrame.GetAddress(), 0xFD );
}

TEST_F( SdrFrame, WrappedStoredFrameAnswersItsFieldsAndNeedsBubblesByType )
{
    Frame stored;
    // A stored Frame wrapped directly, without SetupFrame; flags 0x02 (EndOfData) and 0x04 (T-bit
    // 1) combine into 0x06.
    stored.mType = I3cSDR::IbiData;
    stored.mData1 = 0x42;
    stored.mData2 = ListOf( I3cSDR::cTextIBIData );
    stored.mFlags = 0x02 | 0x04; // EndOfData, T-bit 1
    I3cSDRFrame wrapped( stored );
    EXPECT_EQ( wrapped.GetType(), I3cSDR::IbiData );
    EXPECT_EQ( wrapped.GetData1(), 0x42u );
    EXPECT_EQ( wrapped.GetData2Length(), 4u );
    // A T-bit of 1 under the EndOfData role reads as nEOD in bubble 2.
    EXPECT_EQ( wrapped.ReplaceValueInBubbleString( 2 ), "D[" + Hex( 0x42 ) + "]-nEOD" );
    // An IBI DATA line shows no Data column although its bubbles show the byte.
    EXPECT_EQ( wrapped.GetLineForCSV( 7, 0, 100000000 ),
               "7,IBI DATA," + TimeText( 0, 100000000 ) + "," +
                   SdrColumns( "nEOD", "", "", "", "DATA [" + Hex( 0x42 ) + "] - T-bit: nEOD" ) + "\n" );

    for( U8 type = 0; type <= 20; ++type )
    {
        // Needed for types 3 to 16 except 13; not needed for 0, 1, 2, 13 and anything above 16.
        const bool needed = type > 2 && type != 13 && type <= 16;
        EXPECT_EQ( wrapped.CheckIfFrameIsNeeded( type ), needed ) << int( type );
    }
}

TEST( SdrDefinitions, NamesAndDistinctLists )
{
    // Seventeen names cover types 0 to 16, so FrameTypeName returns an empty string for 17.
    EXPECT_EQ( I3cSDR::cTextFrameType.size(), 17u );
    EXPECT_EQ( I3cSDR::cTextFrameType.at( I3cSDR::CccAddress ), "CCC ADDR" );
    EXPECT_EQ( I3cSDR::cTextFrameType.at( I3cSDR::CccData ), "CCC DATA" );
    EXPECT_EQ( I3cSDR::FrameTypeName( 16 ), "TARGET RESET" );
    EXPECT_EQ( I3cSDR::FrameTypeName( 17 ), "" );
    // The read and write lists are separate objects with equal content, so ListOf can tell them
    // apart.
    EXPECT_NE( &I3cSDR::cTextI3CReadData, &I3cSDR::cTextI3CWriteData );
    EXPECT_EQ( I3cSDR::cTextI3CReadData, I3cSDR::cTextI3CWriteData );
    EXPECT_EQ( I3cSDR::cTextTargetReset.size(), 3u );
}

// The clock field is megahertz with kilohertz resolution, as "%f" writes it.
TEST_F( SdrFrame, FrequencyFieldAsPrintfWritesKilohertzInMegahertz )
{
    // Integer division first truncates to kilohertz: 1234567 becomes 1234, printed as 1.234000;
    // 999 becomes 0.000000; the U32 maximum becomes 4294.967000.
    for( const U32 hz : { 0u, 999u, 1000u, 1234567u, 4166666u, 12500000u, 4294967295u } )
    {
        mFrame.SetupFrame( I3cSDR::Data, ByteEvent( 0x12, false, 100, 180, hz ), ListOf( I3cSDR::cTextI3CReadData ),
                           I3cSDR::EndOfData );
        mFrame.AddFramesAndCommit( &mResults );
        char expected[ 64 ];
        std::snprintf( expected, sizeof expected, "%f", double( hz / 1000 ) / 1000.0 );
        const auto fields = mResults.HostFramesV2().back().frame.Fields();
        // The clock is the third field of each committed record.
        ASSERT_EQ( fields[ 2 ].key, "Clock Freq. (MHz)" );
        EXPECT_EQ( fields[ 2 ].text, expected ) << hz;
    }
}
