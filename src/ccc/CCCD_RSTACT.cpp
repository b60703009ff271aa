/*
 * Decodes direct RSTACT: a defining byte, then a START and an address for each target. A read
 * address is followed by one returned byte, after which AfterLastField is given Start as the state
 * for a following target. A write address is judged by peeking at the next event. mState and
 * mI3cVersion are static; InitializeAnalyzer resets mState to DecDefiningByte and records the
 * version, which decides whether a STOP may end the command.
 */
#include "CCCD_RSTACT.h"
#include "CCCFieldSequences.h"

const std::map<CCCD_RSTACT::FrameType, I3C::TemplateList> CCCD_RSTACT::cTextFrameType{
    { DefiningByte, { "$val", "[$val]", "DEF BYT[$val]", "Defining Byte:[$val]" } },
    { ReturnedData, { "$val", "[$val]", "RET DAT[$val]", "Returned Data:[$val]" } },
};
S32 CCCD_RSTACT::mState = CCCD_RSTACT::DecDefiningByte;
// Only compared with V1_2; every other version gets the rules that also allow a STOP.
I3cAnalyzerSettings::I3cVersion CCCD_RSTACT::mI3cVersion = I3cAnalyzerSettings::V1_1_1;

namespace
{
typedef I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent Event;

// The defining byte is shown, not interpreted: any value, 0xFC and 0xFD included.
const CCCFieldSequences::Step cDefiningByte{
    { I3cSDR::Data, &CCCD_RSTACT::cTextFrameType.at( CCCD_RSTACT::DefiningByte ), I3cSDR::Parity },
    { "[%s] D RSTACT - DecDefiningByte - Error. Defining Byte expected but it was not received.", nullptr,
      "[%s] D RSTACT - DecDefiningByte - Received FullByte." },
    false,
};
const CCCSteps::IdleLines cStartLines{
    "[%s] D RSTACT - Start - Received START.",
    "[%s] D RSTACT - Start - Start + I3C Broadcast Address -> Completed sequence.",
    "[%s] D RSTACT - Start - Next event is a Full byte different to 0x7E.",
    "[%s] D RSTACT - Start - Error. Start condition expected but it was not received.",
};
const CCCSteps::FieldLines cTargetLines{
    "[%s] D RSTACT - DecTargetAddr - Error.",
    "[%s] D RSTACT - DecTargetAddr - Error. Current target address expected but received 0x7E.",
    "[%s] D RSTACT - DecTargetAddr - Received FullByte.",
};
const CCCSteps::Field cReturned{ I3cSDR::Data, &CCCD_RSTACT::cTextFrameType.at( CCCD_RSTACT::ReturnedData ),
                                 I3cSDR::EndOfData };
const CCCSteps::FieldLines cReturnedLines{
    "[%s] D RSTACT - DecRetData - Error.",
    "[%s] D RSTACT - DecRetData - Error. Returned data expected but received 0x7E.",
    "[%s] D RSTACT - DecRetData - Received FullByte.",
};
}

void CCCD_RSTACT::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                      I3cAnalyzerSettings::I3cVersion version )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] D RSTACT - Resetting Direct RSTACT state." );
    mState = DecDefiningByte;
    mI3cVersion = version;
}

S32 CCCD_RSTACT::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                             I3cAnalyzerSettings* settings )
{
    switch( mState )
    {
    case DecDefiningByte:
        // A failed defining byte ends decoding and keeps mState at DecDefiningByte.
        if( !CCCFieldSequences::DefiningByte( event, results, cDefiningByte ) )
            return I3cCCCHandler::ProtocolError;
        mState = Start;
        return I3cCCCHandler::MoreEvents;
    case Start:
        // DecTargetAddr is given as the state to move to once a START has been taken.
        return CCCSteps::DirectIdleStep( event, results, settings, cStartLines, mState, S32( DecTargetAddr ) );
    case DecTargetAddr:
        return OnTargetAddress( event, results );
    case DecRetData:
        if( !CCCSteps::FieldStep( event, results, cReturned, cReturnedLines ) )
            return I3cCCCHandler::ProtocolError;
        CCCSteps::DecodeExtraBit( false );
        // After the returned byte, Start is the state to return to for the next target.
        return CCCSteps::AfterLastField( mState, S32( Start ) );
    default:
        return I3cCCCHandler::ProtocolError;
    }
}

// A read address is followed by the target's byte. A write only selects the target: the next
// target, or the end of the command, follows; from 1.2 on the end is the target reset pattern.
S32 CCCD_RSTACT::OnTargetAddress( const Event& event, I3cAnalyzerResults* results )
{
    if( !CCCSteps::FieldStep( event, results, CCCSteps::cTargetAddress, cTargetLines ) )
        return I3cCCCHandler::ProtocolError;
    // Peeked before the read test, but only the write path uses it.
    const Event next = CCCSteps::PeekEvent();
    // The lowest bit of the address byte marks a read: 0xA5 moves to DecRetData, while 0xA4 is a
    // write.
    if( ( event.mData & 1 ) != 0 )
    {
        mState = DecRetData;
        return I3cCCCHandler::MoreEvents;
    }
    // A write followed by a START: the next target is being addressed.
    if( CCCSteps::IsStart( next ) )
    {
        mState = Start;
        return I3cCCCHandler::MoreEvents;
    }
    const bool v1_2 = mI3cVersion == I3cAnalyzerSettings::V1_2;
    // Example: after a write, a STOP completes under any version but V1_2 and is a ProtocolError
    // under V1_2; the target reset pattern completes under both.
    if( CCCFieldSequences::IsTargetReset( next ) || ( !v1_2 && CCCSteps::IsStop( next ) ) )
        return I3cCCCHandler::Complete;
    CCCSteps::Log( v1_2 ? "[%s] D RSTACT - DecTargetAddr - Error. Start or Target Reset Pattern expected next."
                        : "[%s] D RSTACT - DecTargetAddr - Error. Start, Stop or Target Reset Pattern expected next." );
    // Any other next event is a ProtocolError, logged with the line listing what this version
    // allows.
    return I3cCCCHandler::ProtocolError;
}
