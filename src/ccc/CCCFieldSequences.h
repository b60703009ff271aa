#pragma once
// Commands whose payload is a fixed run of bytes, possibly with one optional byte after it:
// broadcast (the bytes follow the code) and direct (per target a repeated START, its address and
// the bytes). A decoder class gives its fields, log lines and end rules and keeps its own state;
// the state numbers the fields in the order they are sent.
#include "CCCFamilies.h"
#include <vector>

namespace CCCFieldSequences
{
typedef CCCSteps::Event Event;

inline bool IsTargetReset( const Event& event )
{
    return event.mType == I3cSDRLowLevelStateMachine::TargetResetPattern;
}

// One byte of a command: how it is shown, its log lines, whether 0xFC and 0xFD are refused.
struct Step
{
    CCCSteps::Field field;
    CCCSteps::FieldLines lines;
    bool refuseBroadcast;
};

// A defining byte after which a repeated START must come: a byte there instead is read with
// eight bits only, and refused by the step that expects the START.
bool DefiningByte( const Event& event, I3cAnalyzerResults* results, const Step& step );

// A broadcast command. States: 0 .. fields-1 the fixed fields, then the optional one.
struct BroadcastSequence
{
    const char* resetLine;
    std::vector<Step> fields;
    const Step* optional; // null: nothing may follow the fixed fields
    // When an optional byte may follow the last fixed field, the decoder peeks: a byte is the
    // optional field, a START or STOP ends the command, and a pattern gets this answer.
    S32 patternAfterFields;
    const char* nextIsByte;
    const char* nextEnds; // written for every peek that ends the command
};
S32 CheckBroadcast( const BroadcastSequence& command, S32& state, const Event& event, I3cAnalyzerResults* results );

// A direct command. States: 0 Idle (a repeated START is expected), 1 the target address, then
// the fixed fields, then the optional one.
struct DirectSequence
{
    enum State : S32
    {
        Idle = 0,
        TargetAddress = 1,
        FirstField = 2
    };

    const char* resetLine;
    CCCSteps::IdleLines idle;
    CCCSteps::FieldLines address;
    std::vector<Step> fields;
    // After the last fixed field: with an optional field, a byte is that field (read with its
    // ninth bit); without one, anything but a START or STOP is an error and is read with eight
    // bits only.
    const char* nextIsByte;
    CCCSteps::AfterFieldLines afterFields;
    const Step* optional;
    // After the optional field: true, it is read with eight bits only and anything but a START
    // ends the command; false, only a START or a STOP may follow.
    bool optionalIsLast;
    CCCSteps::AfterFieldLines afterOptional;
};
S32 CheckDirect( const DirectSequence& command, S32& state, const Event& event, I3cAnalyzerResults* results,
                 I3cAnalyzerSettings* settings );
}
