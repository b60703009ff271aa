#include "CCCFieldSequences.h"

namespace CCCFieldSequences
{
namespace
{
// Where a command stands after a field step.
enum class Taken
{
    Refused,      // the event was not the field's byte
    MoreFields,   // a fixed field follows
    FixedFields,  // the last fixed field was taken
    OptionalField // the optional field was taken
};

// Takes the byte of field `index` (0 is the first fixed field, the optional one comes right
// after them) and moves `state` on when another fixed field follows, read with its ninth bit.
Taken TakeField( const std::vector<Step>& fields, const Step* optional, S32 index, S32& state, const Event& event,
                 I3cAnalyzerResults* results )
{
    const S32 count = S32( fields.size() );
    if( index < 0 || index > count || ( index == count && optional == nullptr ) )
        return Taken::Refused;
    const Step& step = index < count ? fields[ size_t( index ) ] : *optional;
    if( !CCCSteps::FieldStep( event, results, step.field, step.lines, step.refuseBroadcast ) )
        return Taken::Refused;
    if( index + 1 < count )
    {
        CCCSteps::DecodeExtraBit( true );
        ++state;
        return Taken::MoreFields;
    }
    return index == count ? Taken::OptionalField : Taken::FixedFields;
}

// After the last fixed field: whether the next event is a byte, which is then the optional
// field, read with its ninth bit.
bool OptionalFollows( const char* nextIsByte, S32& state )
{
    if( !CCCSteps::IsByte( CCCSteps::PeekEvent() ) )
        return false;
    CCCSteps::Log( nextIsByte );
    CCCSteps::DecodeExtraBit( true );
    ++state;
    return true;
}

S32 AfterOptional( const DirectSequence& command, S32& state )
{
    if( !command.optionalIsLast )
        return CCCSteps::AfterLastField( state, S32( DirectSequence::Idle ), command.afterOptional );
    // Nothing more for this target: only a repeated START keeps the command going.
    CCCSteps::DecodeExtraBit( false );
    const Event next = CCCSteps::PeekEvent();
    if( CCCSteps::IsStart( next ) )
    {
        CCCSteps::Log( command.afterOptional.nextIsStart );
        state = DirectSequence::Idle;
        return I3cCCCHandler::MoreEvents;
    }
    if( CCCSteps::IsStop( next ) )
        CCCSteps::Log( command.afterOptional.nextIsStop );
    return I3cCCCHandler::Complete;
}
}

bool DefiningByte( const Event& event, I3cAnalyzerResults* results, const Step& step )
{
    if( !CCCSteps::FieldStep( event, results, step.field, step.lines, step.refuseBroadcast ) )
        return false;
    CCCSteps::DecodeExtraBit( false );
    return true;
}

S32 CheckBroadcast( const BroadcastSequence& command, S32& state, const Event& event, I3cAnalyzerResults* results )
{
    switch( TakeField( command.fields, command.optional, state, state, event, results ) )
    {
    case Taken::Refused:
        return I3cCCCHandler::ProtocolError;
    case Taken::MoreFields:
        return I3cCCCHandler::MoreEvents;
    case Taken::OptionalField:
        return I3cCCCHandler::Complete;
    case Taken::FixedFields:
        break;
    }
    if( command.optional == nullptr )
        return I3cCCCHandler::Complete;
    if( OptionalFollows( command.nextIsByte, state ) )
        return I3cCCCHandler::MoreEvents;
    const Event next = CCCSteps::PeekEvent();
    const S32 answer = CCCSteps::IsStart( next ) || CCCSteps::IsStop( next ) ? S32( I3cCCCHandler::Complete )
                                                                             : command.patternAfterFields;
    if( answer == I3cCCCHandler::Complete )
        CCCSteps::Log( command.nextEnds );
    return answer;
}

S32 CheckDirect( const DirectSequence& command, S32& state, const Event& event, I3cAnalyzerResults* results,
                 I3cAnalyzerSettings* settings )
{
    if( state == DirectSequence::Idle )
        return CCCSteps::DirectIdleStep( event, results, settings, command.idle, state,
                                         S32( DirectSequence::TargetAddress ) );
    if( state == DirectSequence::TargetAddress )
    {
        if( !CCCSteps::FieldStep( event, results, CCCSteps::cTargetAddress, command.address ) )
            return I3cCCCHandler::ProtocolError;
        CCCSteps::DecodeExtraBit( true );
        state = DirectSequence::FirstField;
        return I3cCCCHandler::MoreEvents;
    }

    switch( TakeField( command.fields, command.optional, state - DirectSequence::FirstField, state, event, results ) )
    {
    case Taken::Refused:
        return I3cCCCHandler::ProtocolError;
    case Taken::MoreFields:
        return I3cCCCHandler::MoreEvents;
    case Taken::OptionalField:
        return AfterOptional( command, state );
    case Taken::FixedFields:
        break;
    }
    if( command.optional == nullptr )
    {
        // Only a START or a STOP may follow; a stray byte is an error whichever way it is read.
        CCCSteps::DecodeExtraBit( false );
    }
    else if( OptionalFollows( command.nextIsByte, state ) )
        return I3cCCCHandler::MoreEvents;
    return CCCSteps::AfterLastField( state, S32( DirectSequence::Idle ), command.afterFields );
}
}
