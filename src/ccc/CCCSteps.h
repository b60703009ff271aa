#pragma once
// The mechanics every CCC decoder shares, written once: the broadcast-address test, taking a
// repeated START, committing a field, the first step of the direct decoders, the step after
// the last field and the shape of the debug-log lines.
#include "../core/I3cDebugLogger.h"
#include "../sdr/I3cSDRFrame.h"
#include "../sdr/I3cSDRLowLevelStateMachine.h"
#include "CCCAnalyzer.h"
#include "CCCHandlers.h"

class I3cAnalyzerResults;
class I3cAnalyzerSettings;

namespace CCCSteps
{
typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent Event;

using I3cSDR::IsBroadcastAddress;
inline bool IsStart( const Event& event )
{
    return event.mType == I3cSDRLowLevelStateMachine::Start;
}
inline bool IsStop( const Event& event )
{
    return event.mType == I3cSDRLowLevelStateMachine::Stop;
}
inline bool IsByte( const Event& event )
{
    return event.mType == I3cSDRLowLevelStateMachine::FullByte;
}

// The first thing every InitializeAnalyzer does: the command runs on this line decoder and frame.
void Attach( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame );

// Debug-log lines. Every format begins "[%s] "; the operation's name fills it. A null line
// writes nothing, for steps that have no line of their own.
template <typename... Args>
void LogInit( const char* line, Args... args )
{
    if( line != nullptr )
        DebugLogger::GetInstance()->PrintLog( line, "InitializeAnalyzer", args... );
}
template <typename... Args>
void Log( const char* line, Args... args )
{
    if( line != nullptr )
        DebugLogger::GetInstance()->PrintLog( line, "CheckEvent", args... );
}

// Ninth-bit decoding of the bytes not decoded yet, on the line decoder of the CCC in progress.
void DecodeExtraBit( bool on );
// The next event, decoded now if need be; it stays queued for the SDR machine.
Event PeekEvent();

// A repeated START the decoder takes: a start marker on SDA and an "R-START" frame.
void TakeRepeatedStart( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings );

// A step that expects a repeated START: takes it after `startLine` and answers true; any other
// event gets `notStartLine` and false, and the decoder answers ProtocolError.
bool StartStep( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings,
                const char* startLine, const char* notStartLine );

// How one field of a command is shown.
struct Field
{
    I3cSDR::FrameType type;
    const I3C::TemplateList* templates;
    I3cSDR::TBitRole role;
};
// The target address of a direct command.
extern const Field cTargetAddress;

// Sets up the shared frame from the event as `field` and hands it to the host.
void CommitField( const Field& field, const Event& event, I3cAnalyzerResults* results );

// Lines of a field step: the event is not a byte; the byte is 0xFC or 0xFD; the byte is taken.
struct FieldLines
{
    const char* notByte;
    const char* broadcast;
    const char* received;
};

// The checks of FieldStep without the commit: true (after the "received" line) for a byte the
// field takes; anything else gets its error line and false.
bool AcceptField( const Event& event, const FieldLines& lines, bool refuseBroadcast = true );

// Takes a byte as `field` (after its "received" line) and answers true. Anything else gets its
// error line and false, and the decoder answers ProtocolError; so does 0xFC or 0xFD unless
// `refuseBroadcast` is false.
bool FieldStep( const Event& event, I3cAnalyzerResults* results, const Field& field, const FieldLines& lines,
                bool refuseBroadcast = true );

// Lines of the first step of a direct decoder, which expects a repeated START.
struct IdleLines
{
    const char* receivedStart;
    const char* completed;  // the broadcast address follows: the command is over
    const char* nextIsByte; // a target address follows
    const char* notStart;
};

// The first step of a direct decoder. A START is taken and the next event peeked with the
// ninth bit on: 0xFC or 0xFD answers Complete (the SDR machine decodes the new header), another
// byte answers MoreEvents (the target address comes next), anything else ProtocolError. Any
// event but a START answers ProtocolError.
S32 DirectIdleStep( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings,
                    const IdleLines& lines );
// The same, moving `state` to `targetAddressState` when a target address follows.
template <class State>
S32 DirectIdleStep( const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings,
                    const IdleLines& lines, State& state, State targetAddressState )
{
    const S32 answer = DirectIdleStep( event, results, settings, lines );
    if( answer == I3cCCCHandler::MoreEvents )
        state = targetAddressState;
    return answer;
}

// Lines of the step after the last field; null where a class has none.
struct AfterFieldLines
{
    const char* nextIsStart;
    const char* nextIsStop;
};

// After the last field of a target or of the command: peeks at the next event. A START answers
// MoreEvents (the next call takes it), a STOP Complete (the SDR machine takes it), anything
// else ProtocolError. Set the ninth-bit decoding the next byte needs before calling.
S32 AfterLastField( const AfterFieldLines& lines = {} );
// The same, moving `state` back to `startState` when a repeated START follows.
template <class State>
S32 AfterLastField( State& state, State startState, const AfterFieldLines& lines = {} )
{
    const S32 answer = AfterLastField( lines );
    if( answer == I3cCCCHandler::MoreEvents )
        state = startState;
    return answer;
}
}
