/*
 * Runs the shared shapes of simple CCC decoders, each decoder passing its constant description
 * and, for direct commands, its own state. The broadcast shapes finish in one event. CheckDirect
 * steps through Idle, TargetAddress and an optional DataByte for each target, then peeks at what
 * follows with the ninth bit off.
 */
#include "CCCFamilies.h"

namespace CCCFamilies
{
void Initialize( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame, const char* resetLine )
{
    // Attach comes first because every later step writes through the line decoder and frame it
    // stores.
    CCCSteps::Attach( lowLevel, frame );
    CCCSteps::LogInit( resetLine );
}

S32 CheckBroadcastByte( const BroadcastByte& command, const Event& event, I3cAnalyzerResults* results )
{
    if( !CCCSteps::FieldStep( event, results, command.field, command.lines, command.refuseBroadcast ) )
        return I3cCCCHandler::ProtocolError;
    return I3cCCCHandler::Complete;
}

S32 CheckBroadcastRestart( const BroadcastRestart& command, const Event& event, I3cAnalyzerResults* results,
                           I3cAnalyzerSettings* settings )
{
    return CCCSteps::StartStep( event, results, settings, command.startLine, command.errorLine )
               ? I3cCCCHandler::Complete
               : I3cCCCHandler::ProtocolError;
}

namespace
{
S32 AfterLastField( const DirectPerTarget& command, S32& state )
{
    // Only a START or a STOP may follow; a stray byte is an error whichever way it is read,
    // so it is read with eight bits only.
    CCCSteps::DecodeExtraBit( false );
    const S32 answer = CCCSteps::AfterLastField( state, S32( DirectPerTarget::Idle ), command.afterLast );
    // Only a ProtocolError answer gets the class's extra line; the peeked event is not consumed.
    if( answer == I3cCCCHandler::ProtocolError )
        CCCSteps::Log( command.afterLastOther );
    return answer;
}
}

S32 CheckDirect( const DirectPerTarget& command, S32& state, const Event& event, I3cAnalyzerResults* results,
                 I3cAnalyzerSettings* settings )
{
    switch( state )
    {
    case DirectPerTarget::Idle:
        return CCCSteps::DirectIdleStep( event, results, settings, command.idle, state,
                                         S32( DirectPerTarget::TargetAddress ) );
    case DirectPerTarget::TargetAddress:
        if( !CCCSteps::FieldStep( event, results, CCCSteps::cTargetAddress, command.address ) )
            return I3cCCCHandler::ProtocolError;
        // With no data field the address is the target's last byte, so the peek happens right
        // away.
        if( command.data == nullptr )
            return AfterLastField( command, state );
        state = DirectPerTarget::DataByte;
        return I3cCCCHandler::MoreEvents;
    case DirectPerTarget::DataByte:
        // The null check also turns a DataByte state into an error in a class that sends no byte.
        if( command.data == nullptr ||
            !CCCSteps::FieldStep( event, results, *command.data, command.dataLines, command.refuseBroadcastData ) )
            return I3cCCCHandler::ProtocolError;
        return AfterLastField( command, state );
    default:
        return I3cCCCHandler::ProtocolError;
    }
}
}
