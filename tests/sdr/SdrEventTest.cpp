// The line decoder's events as the CCC decoders see them: bytes read without their ninth bit,
// peeking, the fields an event carries over, and the move to the next SCL fall.
#include "SdrDecode.h"
#include "core/I3cAnalyzer.h"
#include "core/I3cAnalyzerResults.h"
#include "sdr/I3cSDRLowLevelStateMachine.h"
#include <gtest/gtest.h>
#include <memory>
#include <standin/Session.h>

namespace
{
typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent Event;

// A line decoder over a fully delivered capture, driven from the test's own thread. Ask only
// for events the capture holds: past its end the decoder waits for more.
class LineDecoder
{
  public:
    explicit LineDecoder( const Capture& capture )
    {
        standin::Session& session = mAnalyzer.Host();
        session.SetSampleRate( capture.sampleRate );
        for( size_t c = 0; c < capture.channels.size(); ++c )
        {
            session.AddChannel( Channel( 7, U32( c ) ), capture.channels[ c ].initial );
            for( const U64 sample : capture.channels[ c ].transitions )
                session.AddTransition( Channel( 7, U32( c ) ), sample );
        }
        session.Complete();
        mScl = session.ChannelData( Channel( 7, 0 ) );
        mSda = session.ChannelData( Channel( 7, 1 ) );
        mDecoder = std::make_unique<I3cSDRLowLevelStateMachine>( &mSettings, mSda, mScl, &mResults,
                                                                 U32( capture.sampleRate ) );
    }
    I3cSDRLowLevelStateMachine& operator*() { return *mDecoder; }
    I3cSDRLowLevelStateMachine* operator->() { return mDecoder.get(); }
    AnalyzerChannelData* Scl() { return mScl; }

  private:
    I3cAnalyzer mAnalyzer;
    I3cAnalyzerSettings mSettings;
    I3cAnalyzerResults mResults{ nullptr, &mSettings };
    AnalyzerChannelData* mScl = nullptr;
    AnalyzerChannelData* mSda = nullptr;
    std::unique_ptr<I3cSDRLowLevelStateMachine> mDecoder;
};
}

TEST( SdrEvents, BytesWithoutNinthBitPeekAndCarriedFields )
{
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    wave.Start();
    const U64 start = wave.LastCondition();
    wave.Bits( 0xA5, 1 );
    wave.Bits( 0x3C, -1 );
    const U64 shortByteFirst = wave.LastByteStart(), shortByteLast = wave.LastSclRise();
    wave.Bits( 0x81, -1 );
    wave.Bits( 0x5A, 0 );
    wave.Stop();
    const U64 stop = wave.LastCondition();
    wave.Idle();
    LineDecoder decoder( wave.ToCapture() );

    Event event = decoder->GetEvent();
    EXPECT_EQ( event.mType, I3cSDRLowLevelStateMachine::Start );
    EXPECT_EQ( event.mStartSample, start );
    EXPECT_EQ( event.mEndSample, start );

    event = decoder->GetEvent();
    EXPECT_EQ( event.mType, I3cSDRLowLevelStateMachine::FullByte );
    EXPECT_EQ( event.mData, 0xA5 );
    EXPECT_TRUE( event.mHasExtraBit );
    EXPECT_TRUE( event.mExtraBit );
    EXPECT_EQ( event.mFrequency, 12500000u );

    // Off before anything peeks at the next byte: it ends at its eighth bit and keeps the
    // ninth-bit value of the byte before.
    decoder->DecodeExtraBit( false );
    const Event peeked = decoder->PeekEvent();
    event = decoder->GetEvent();
    EXPECT_EQ( peeked.mData, event.mData );
    EXPECT_EQ( peeked.mEndSample, event.mEndSample );
    EXPECT_EQ( event.mData, 0x3C );
    EXPECT_FALSE( event.mHasExtraBit );
    EXPECT_TRUE( event.mExtraBit );
    EXPECT_EQ( event.mStartSample, shortByteFirst );
    EXPECT_EQ( event.mEndSample, shortByteLast );
    EXPECT_EQ( event.mFrequency, 12500000u ); // seven periods

    // The next SCL rise starts the next byte.
    event = decoder->PeekEvent();
    decoder->DecodeExtraBit( true ); // too late for the byte already decoded ahead
    event = decoder->GetEvent();
    EXPECT_EQ( event.mData, 0x81 );
    EXPECT_FALSE( event.mHasExtraBit );

    event = decoder->GetEvent();
    EXPECT_EQ( event.mData, 0x5A );
    EXPECT_TRUE( event.mHasExtraBit );
    EXPECT_FALSE( event.mExtraBit );

    // A STOP carries the byte before it.
    event = decoder->GetEvent();
    EXPECT_EQ( event.mType, I3cSDRLowLevelStateMachine::Stop );
    EXPECT_EQ( event.mStartSample, stop );
    EXPECT_EQ( event.mData, 0x5A );
    EXPECT_TRUE( event.mHasExtraBit );
    EXPECT_EQ( event.mFrequency, 12500000u );
}

TEST( SdrEvents, GoToNextSclFallingEdgeStopsAtTheFallAndOnlyMovesWhenSclIsHigh )
{
    SdrWaveform wave( 100000000, 12.5e6 );
    wave.Idle();
    wave.Start();
    wave.Address( 0x7E, false );
    wave.Write( 0x20 );
    const U64 tBitRise = wave.LastSclRise();
    wave.Set( BusWaveform::SCL, BIT_LOW );
    const U64 fall = wave.Now();
    wave.AdvancePeriods( 2 );
    wave.Set( BusWaveform::SDA, BIT_HIGH );
    wave.AdvancePeriods( 1 );
    LineDecoder decoder( wave.ToCapture() );

    for( int i = 0; i < 3; ++i )
        decoder->GetEvent();
    EXPECT_EQ( decoder.Scl()->GetSampleNumber(), tBitRise );
    decoder->GoToNextSclFallingEdge();
    EXPECT_EQ( decoder.Scl()->GetSampleNumber(), fall );
    decoder->GoToNextSclFallingEdge(); // SCL is low already
    EXPECT_EQ( decoder.Scl()->GetSampleNumber(), fall );
}
