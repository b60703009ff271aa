#pragma once
// The steps of the direct commands that read bytes back from each target (GETPID, GETSTATUS,
// GETCAPS, GETMXDS): an optional defining byte after the code, then per target a repeated
// START, its address and the bytes it returns, each labelled by its position.
#include "CCCSteps.h"
#include <map>

namespace CCCDirectReads
{
typedef CCCSteps::Event Event;

// A defining byte right after the code.
struct DefiningByte
{
    const char* receivedLine; // carries the byte as a number
    const char* notImplementedLine;
    // The frame of a known value, whose kind the class then keeps; null for any other value.
    const I3C::TemplateList* ( *accept )( U8 value );
    bool ninthBitOff; // a stray byte before the repeated START is read with eight bits
};

// A known defining byte's kind, kept in `kind`; false for any other value.
template <class Kind>
bool FindDefiningByte( const std::map<U8, Kind>& kinds, U8 value, Kind& kind )
{
    const auto row = kinds.find( value );
    if( row == kinds.end() )
        return false;
    kind = row->second;
    return true;
}

// Defining bytes exist from I3C 1.1 on. A known value is committed with its parity and answers
// MoreEvents; under 1.0, for an unknown value and for anything but a byte the answer is
// ProtocolError.
S32 TakeDefiningByte( const DefiningByte& step, const Event& event, I3cAnalyzerResults* results,
                      I3cAnalyzerSettings::I3cVersion version );

// The target address the Idle step peeked at, with the ninth bit on for the reply.
bool TakeTargetAddress( const Event& event, I3cAnalyzerResults* results, const char* receivedLine );

// Counts one reply byte. The count stops at 255: wrapping to 0 would label the bytes after it
// as the first ones, or as the defining byte.
void CountReply( U8& counter );

// A reply byte past the rows a format names shows as plain read data.
inline const I3C::TemplateList* UnnamedReply()
{
    return &I3cSDR::cTextI3CReadData;
}
template <class Key>
const I3C::TemplateList* Row( const std::map<Key, I3C::TemplateList>& table, Key key )
{
    const auto row = table.find( key );
    return row == table.end() ? UnnamedReply() : &row->second;
}

// A byte the target returns: its ninth bit ends the data.
void CommitReply( const I3C::TemplateList* templates, const Event& event, I3cAnalyzerResults* results );

// What follows the last reply byte a target owes, logged with the class's line for a START or a
// STOP. The decoder answers MoreEvents whatever it is: the SDR machine takes a STOP, the
// decoder the repeated START, and anything else fails at the decoder's next step.
enum class Next
{
    Stop,
    Start,
    Other
};
Next PeekAfterLastReply( const CCCSteps::AfterFieldLines& lines );

// A read whose replies the bus alone ends (GETCAPS, GETMXDS): after an optional defining byte,
// per target a repeated START, the address and any number of reply bytes; the peek after every
// reply byte tells whether another follows.
struct DefinedRead
{
    enum State : S32
    {
        Idle = 0,          // a defining byte or a repeated START is expected
        Start = 1,         // a repeated START is expected
        TargetAddress = 2, // the address the repeated-START step peeked at
        ReadData = 3
    };

    const char* resetLine;
    const char* idleStart;  // a START in Idle
    const char* startStart; // a START in Start
    const char* completed;  // the broadcast address follows a repeated START
    const char* nextIsByte; // a target address follows it
    const char* startError; // Start met anything but a START
    DefiningByte definingByte;
    const char* addressReceived;
    const char* readError;
    // The templates of the next reply byte of the current target; counts it where the format
    // is counted.
    const I3C::TemplateList* ( *reply )();
};

// Resets the state, the reply counter and the defining byte, and writes the class's reset line.
void Initialize( const DefinedRead& command, I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame, S32& state,
                 U8& counter, bool& definingByteReceived );
S32 Check( const DefinedRead& command, S32& state, U8& counter, I3cAnalyzerSettings::I3cVersion version,
           const Event& event, I3cAnalyzerResults* results, I3cAnalyzerSettings* settings );
}
