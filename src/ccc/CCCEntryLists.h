#pragma once
// The shape of the direct commands that hand one target a list of three-byte entries
// (SETBRGTGT, SETROUTE): a repeated START, the target address, a count byte and the entries,
// each an address and two bytes the controller writes. The count alone ends the list.
#include "CCCSteps.h"

namespace CCCEntryLists
{
typedef CCCSteps::Event Event;

struct DirectEntryList
{
    enum State : S32
    {
        Idle = 0,          // a repeated START is expected
        TargetAddress = 1, // the address the Idle step peeked at
        Count = 2,
        EntryAddress = 3,
        EntryFirstByte = 4,
        EntrySecondByte = 5
    };

    const char* resetLine;
    CCCSteps::IdleLines idle;
    CCCSteps::FieldLines targetLines;
    // The count, the entry's address and its two bytes, in the order sent. The count takes any
    // value; the others refuse 0xFC and 0xFD.
    CCCSteps::Field fields[ 4 ];
    CCCSteps::FieldLines lines[ 4 ];
};

// Resets the state and the entries begun, and writes the class's reset line.
void Initialize( const DirectEntryList& command, I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                 S32& state, U8& countCurrent );

// One event. `count` is the count byte as received, `countCurrent` the entries begun; the list
// holds at least one entry, so a count of 0 ends after the first as a count of 1 does.
S32 Check( const DirectEntryList& command, S32& state, U8& count, U8& countCurrent, const Event& event,
           I3cAnalyzerResults* results, I3cAnalyzerSettings* settings );
}
