/*
 * Decodes, one event per call, a direct command that hands one target a counted list of entries.
 * Idle takes the repeated START and peeks at the address, and TargetAddress commits it. The state
 * then walks Count, EntryAddress, EntryFirstByte and EntrySecondByte, looping back to EntryAddress
 * until the entries begun reach the count. The caller keeps state, count and countCurrent between
 * calls and must run Initialize first.
 */
#include "CCCEntryLists.h"
#include "CCCFamilies.h"

namespace CCCEntryLists
{
void Initialize( const DirectEntryList& command, I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                 S32& state, U8& countCurrent )
{
    CCCFamilies::Initialize( lowLevel, frame, command.resetLine );
    state = DirectEntryList::Idle;
    countCurrent = 0;
}

S32 Check( const DirectEntryList& command, S32& state, U8& count, U8& countCurrent, const Event& event,
           I3cAnalyzerResults* results, I3cAnalyzerSettings* settings )
{
    if( state == DirectEntryList::Idle )
        return CCCSteps::DirectIdleStep( event, results, settings, command.idle, state,
                                         S32( DirectEntryList::TargetAddress ) );
    if( state == DirectEntryList::TargetAddress )
    {
        if( !CCCSteps::FieldStep( event, results, CCCSteps::cTargetAddress, command.targetLines ) )
            return I3cCCCHandler::ProtocolError;
        CCCSteps::DecodeExtraBit( true );
        state = DirectEntryList::Count;
        return I3cCCCHandler::MoreEvents;
    }
    if( state < DirectEntryList::Count || state > DirectEntryList::EntrySecondByte )
        return I3cCCCHandler::ProtocolError;

    // States Count through EntrySecondByte map onto fields[0..3] and lines[0..3] by subtracting
    // Count; the count is the only field that accepts 0xFC and 0xFD.
    const size_t field = size_t( state - DirectEntryList::Count );
    const bool isCount = state == DirectEntryList::Count;
    if( !CCCSteps::FieldStep( event, results, command.fields[ field ], command.lines[ field ], !isCount ) )
        return I3cCCCHandler::ProtocolError;
    if( isCount )
        count = event.mData;
    if( state == DirectEntryList::EntryAddress )
        ++countCurrent;
    if( state == DirectEntryList::EntrySecondByte )
    {
        // The count alone ends the list: the event after it belongs to the SDR machine.
        if( countCurrent >= count )
            return I3cCCCHandler::Complete;
        // With a count of 2, the first entry leaves countCurrent at 1 and loops back here; the
        // second entry's last byte then finds 2 >= 2 and completes.
        state = DirectEntryList::EntryAddress;
    }
    else
        ++state;
    CCCSteps::DecodeExtraBit( true );
    return I3cCCCHandler::MoreEvents;
}
}
