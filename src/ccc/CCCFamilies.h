#pragma once
// The shapes that most CCC decoders share, each written once. A decoder class gives its data
// (fields, which bytes it refuses, its log lines verbatim) and keeps its own state.
#include "CCCSteps.h"

namespace CCCFamilies
{
typedef CCCSteps::Event Event;

// What every InitializeAnalyzer of these shapes does: work on this line decoder and frame,
// then write the class's reset line.
void Initialize( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame, const char* resetLine );

// A broadcast command whose whole payload is one byte written by the controller.
struct BroadcastByte
{
    const char* resetLine;
    CCCSteps::Field field;
    CCCSteps::FieldLines lines;
    bool refuseBroadcast; // 0xFC and 0xFD are not taken as the byte
};
// The byte completes the command; anything else is an error.
S32 CheckBroadcastByte( const BroadcastByte& command, const Event& event, I3cAnalyzerResults* results );

// A broadcast command without payload, ended by the repeated START after its code.
struct BroadcastRestart
{
    const char* resetLine;
    const char* startLine;
    const char* errorLine;
};
S32 CheckBroadcastRestart( const BroadcastRestart& command, const Event& event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings );

// A direct command: per target a repeated START, the target address and at most one byte; it
// ends with a STOP or with a repeated START and the broadcast address.
struct DirectPerTarget
{
    enum State : S32
    {
        Idle = 0,          // a repeated START is expected
        TargetAddress = 1, // the address the Idle step peeked at
        DataByte = 2
    };

    const char* resetLine;
    CCCSteps::IdleLines idle;
    CCCSteps::FieldLines address;
    const CCCSteps::Field* data; // null: the targets get no byte
    CCCSteps::FieldLines dataLines;
    bool refuseBroadcastData;
    CCCSteps::AfterFieldLines afterLast;
    const char* afterLastOther; // after the last field comes neither START nor STOP
};
S32 CheckDirect( const DirectPerTarget& command, S32& state, const Event& event, I3cAnalyzerResults* results,
                 I3cAnalyzerSettings* settings );
}
