/*
 * Holds the small steps that every CCC decoder builds on. Each step reads one event, writes the
 * class's log line for the outcome and, when the event is accepted, commits a frame to the
 * results. All steps go through the line decoder and frame stored by Attach, which must therefore
 * run before any other step. A peek leaves the event in the line decoder, so the event it decides
 * on arrives in the next call.
 */
#include "CCCSteps.h"
#include "../core/I3cAnalyzerResults.h"
#include "../core/I3cAnalyzerSettings.h"

namespace CCCSteps
{
const Field cTargetAddress{ I3cSDR::Address, &I3cSDR::cTextStandardAddress, I3cSDR::AckNack };

void Attach( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame )
{
    CCCAnalyzer::mLowLevelSM = lowLevel;
    CCCAnalyzer::mFrame = frame;
}

void DecodeExtraBit( bool on )
{
    CCCAnalyzer::mLowLevelSM->DecodeExtraBit( on );
}

Event PeekEvent()
{
    return CCCAnalyzer::mLowLevelSM->PeekEvent();
}

void TakeRepeatedStart( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    // The START gets a marker on SDA at its first sample as well as a frame of its own.
    results->AddMarker( event.mStartSample, AnalyzerResults::Start, settings->mSdaChannel );
    CCCAnalyzer::mFrame->SetupFrame( I3cSDR::RepeatedStart, event );
    CCCAnalyzer::mFrame->AddFramesAndCommit( results );
}

bool StartStep( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings,
                const char* startLine, const char* notStartLine )
{
    if( !IsStart( event ) )
    {
        Log( notStartLine );
        return false;
    }
    Log( startLine );
    TakeRepeatedStart( event, results, settings );
    return true;
}

void CommitField( const Field& field, const Event& event, I3cAnalyzerResults* results )
{
    // The template list pointer is carried in the frame's numeric data value.
    CCCAnalyzer::mFrame->SetupFrame( field.type, event, reinterpret_cast<U64>( field.templates ), field.role );
    CCCAnalyzer::mFrame->AddFramesAndCommit( results );
}

bool AcceptField( const Event& event, const FieldLines& lines, bool refuseBroadcast )
{
    // Exactly one line is logged, with the checks in this order: not a byte, a refused broadcast
    // byte, or received.
    if( !IsByte( event ) )
    {
        Log( lines.notByte );
        return false;
    }
    if( refuseBroadcast && IsBroadcastAddress( event.mData ) )
    {
        Log( lines.broadcast );
        return false;
    }
    Log( lines.received );
    return true;
}

bool FieldStep( const Event& event, I3cAnalyzerResults* results, const Field& field, const FieldLines& lines,
                bool refuseBroadcast )
{
    if( !AcceptField( event, lines, refuseBroadcast ) )
        return false;
    CommitField( field, event, results );
    return true;
}

S32 DirectIdleStep( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings,
                    const IdleLines& lines )
{
    if( !StartStep( event, results, settings, lines.receivedStart, lines.notStart ) )
        return I3cCCCHandler::ProtocolError;
    // The address after a repeated START carries a ninth bit, so that bit is turned on before the
    // peek.
    DecodeExtraBit( true );
    const Event next = PeekEvent();
    if( !IsByte( next ) )
        return I3cCCCHandler::ProtocolError;
    // A broadcast address ends the command without being consumed, while a target address waits
    // for the decoder's next call.
    if( IsBroadcastAddress( next.mData ) )
    {
        Log( lines.completed );
        return I3cCCCHandler::Complete;
    }
    Log( lines.nextIsByte );
    return I3cCCCHandler::MoreEvents;
}

S32 AfterLastField( const AfterFieldLines& lines )
{
    const Event next = PeekEvent();
    if( IsStart( next ) )
    {
        Log( lines.nextIsStart );
        return I3cCCCHandler::MoreEvents;
    }
    if( IsStop( next ) )
    {
        Log( lines.nextIsStop );
        return I3cCCCHandler::Complete;
    }
    // Nothing is logged here for a byte or a pattern; CCCFamilies adds its own line for that case.
    return I3cCCCHandler::ProtocolError;
}
}
